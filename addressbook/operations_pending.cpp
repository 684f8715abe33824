#include "addressbook/menu.h"

// The operations are not built yet; each returns at once.
void add_entry() {}
void browse_entries() {}
void delete_entry() {}
