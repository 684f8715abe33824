// Inside the sync's plan: the pairs whose entries were merged into another's since the last sync.
#pragma once

#include "sync/plan.h"

// Each pair of the plan whose entry is gone and was merged into another pair's (SyncPair::into):
// its card is absorbed by that pair's card, which is then merged, when that card can take it in
// this sync, and waits otherwise; either way its entry is not counted as gone (Plan::gone). A
// pair merged into one that is gone too, or is not in the state, is a deleted entry as any
// other.
void settle_merges(const SyncState& state, Plan& plan);
