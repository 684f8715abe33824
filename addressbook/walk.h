// The walk through the entries that browse and delete share.
#pragma once

#include <cstdint>

#include "book/book.h"

enum class WalkEnd { esc, enter, failed };

// Opens the data file for the walk. False when there is nothing to walk: the file is missing
// (an empty address book), or it cannot be opened or measured (said; the file is then closed).
// last is the last slot a walk reaches.
bool open_walk(SlotReader& book, std::int16_t& last);

// Shows the entry at position, reads a key into last_key, and moves: 72 (H, the second code of
// Up) back, 80 (P, of Down) on, wrapping at both ends; every other key shows the entry again.
// Ends on Esc, on Enter when enter_ends, or when the console or the file cannot be read. At
// Enter, position is the slot shown and cur_pol holds it.
WalkEnd walk_entries(SlotReader& book, std::int16_t last, bool enter_ends, std::int16_t& position);
