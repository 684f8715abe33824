// The changes of a sync made pair by pair, as the plan decided each (sync/plan.h): those of the
// book gathered for its one rewrite, each card written to its temporary file as it is made (the
// writer puts them all in place later), and what a dry run would do said instead.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "adresar-tool/sync/book_side.h"
#include "adresar-tool/sync/learnt_cards.h"
#include "adresar-tool/sync/report.h"
#include "platform/folder.h"
#include "sync/plan.h"

// A card the sync writes.
struct CardOut {
    std::string file;
    std::uint64_t content = 0;  // the hash of its bytes
    std::string uid;            // the UID given to a new card; empty for another
    CardFacts facts;            // once it is in place
};

struct SyncChanges {
    BookChanges book;
    std::vector<int> added_for;                // the pair of each entry added, in their order
    std::map<int, std::uint64_t> texts_after;  // a pair -> the texts its entry takes from a card
    std::map<int, CardOut> cards;              // a pair -> the card written for it
    std::vector<std::string> removed;          // the card files removed
    // The card files folded into another card (their entries were merged), removed once that
    // card is in place: a sync stopped in between finds them still there, to fold again.
    std::vector<std::string> removed_after;
};

// What the changes are made from: both sides as read, and the plan.
struct PlanInput {
    const std::string& folder;  // absolute
    const SyncState& state;
    const BookSeen& book;
    const FolderCards& cards;
    const Plan& plan;
    const std::map<int, polozka>& entries;  // the records of those entries_needed gives
};

// The entries (0 is slot 1) whose records the changes need or name.
std::set<int> entries_needed(const Plan& plan);

// Makes the changes of every pair of the plan into changes, counted and told in report. writer:
// where the cards go; null for a dry run. False, told, when a card cannot be read or written.
bool apply_plan(const PlanInput& in, LearntCards& learnt, platform::FolderWriter* writer,
                SyncChanges& changes, Report& report);
