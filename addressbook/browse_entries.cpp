#include "addressbook/menu.h"
#include "addressbook/walk.h"

void browse_entries() {
    SlotReader book;
    std::int16_t last = 0;
    if (!open_walk(book, last)) {
        return;
    }
    if (last > 0) {
        std::int16_t position = 1;
        walk_entries(book, last, false, position);
    }
}
