// What a merge of two entries tells the sync states, so that each sync keeps one card for the
// merged entry with all that both cards had.
#pragma once

#include <cstdint>

#include "base/polozka.h"

// Tells every sync state that the entry in slot a (the texts a_before) now has the texts of
// merged, and that the entry in slot b (b_before) went into it: a pair of each keeps a's card,
// which the next sync merges with the entry and folds b's card into before removing b's; a
// pair of b alone carries on for the merged entry with b's card. Done under the sync lock (held
// by the caller) before the book is rewritten: a merge that then fails leaves words that the
// next sync finds unanswered and ignores (b's entry is still there). False, told, when a state
// cannot be read or written.
bool note_merge(std::int32_t a, const polozka& a_before, const polozka& merged, std::int32_t b,
                const polozka& b_before);
