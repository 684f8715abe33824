// The UIDs of a sync's new cards, which name their files too: made from their entries' texts,
// each distinct from every file of the folder and of the state, and from each other.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "sync/plan.h"
#include "sync/state.h"

class NewCardNames {
  public:
    // The names are gathered once, for the first new card.
    NewCardNames(const FolderCards& cards, const SyncState& state);
    // The UID of a new card for the entry of these texts; its file is the UID and ".vcf".
    std::string uid_for(std::uint64_t entry_texts);

  private:
    std::set<std::string, std::less<>> taken_;  // file names
};
