// What a sync refused by its guard (sync/guard.h) says: what it found of each side, what it
// would have deleted, and how to go on.
#pragma once

#include <string>

#include "sync/guard.h"

// folder: the folder's absolute path. dry_run: the sync only shows what it would do, and says
// it would be refused. backup_has_entries: adresar.bak holds entries, a way back for a book
// removed or emptied from outside.
void tell_refusal(const std::string& folder, const Gone& gone, const Verdict& verdict,
                  Missing missing, bool dry_run, bool backup_has_entries);
