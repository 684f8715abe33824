// The two changes the address book makes to its data file, each a rewrite through the backup.
#pragma once

#include <cstdint>

#include "addressbook/polozka.h"

// Appends cur_pol to the data file as it is now (a missing or empty one gets the placeholder
// slot 0 first). Refused, with a message, when the file already holds 32,767 slots.
// True when the entry is saved.
bool save_entry();

// Removes slot position from the data file as it is now, provided it still holds shown;
// otherwise nothing is deleted and the user is told. True when the entry is deleted.
bool delete_slot(std::int16_t position, const polozka& shown);
