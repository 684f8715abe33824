// The state a sync leaves (sync/state.h): each pair as the changes left it, in the book's slot
// order after its rewrite.
#pragma once

#include "adresar-tool/sync/apply.h"

// Writes the state unless it is the one that was there (state_found: there was one). Compared
// and written a pair at a time: the next state is never held beside the last one. False, told,
// when it cannot be written.
bool write_next_state(const PlanInput& in, const SyncChanges& changes, bool state_found);
