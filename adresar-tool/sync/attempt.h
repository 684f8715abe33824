// One sync's attempt at both sides: the book read and planned with the folder, the changes
// made, the book rewritten, the cards put in place, the state written. The address book in
// another window may change the book meanwhile: an attempt that reads the book as it is then
// ends with book_changed and nothing changed, and the next holds the book's lock throughout.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/sync/apply.h"
#include "adresar-tool/sync/learnt_cards.h"
#include "adresar-tool/sync/report.h"
#include "sync/guard.h"
#include "sync/plan.h"

// The folder's side of a sync, read once for all its attempts: under the sync lock nothing else
// writes the state, and an attempt that ends before its book is rewritten has put nothing in
// the folder.
struct FolderSide {
    explicit FolderSide(std::string absolute) : path(absolute), learnt(std::move(absolute)) {}
    std::string path;    // absolute
    bool found = false;  // it existed when the sync began
    bool made = false;   // this sync made it
    SyncState state;
    bool state_found = false;
    FolderCards cards;
    WrittenCards written_before;  // the cards an interrupted sync wrote
    LearntCards learnt;
};

// Reads the folder's cards, if it exists, and the note of the cards an interrupted sync wrote.
// False, told.
bool read_cards(FolderSide& folder);

enum class Outcome { done, book_changed, refused, failed };

class Attempt {
  public:
    Attempt(const SyncRequest& request, FolderSide& folder) : request_(request), folder_(folder) {}

    // The book read as it is, and rewritten when it is still the book that was read.
    Outcome with_book_as_it_is();
    // The book read and rewritten under its lock, other writers waiting.
    Outcome with_book_locked();

    const Tally& tally() const { return report_.tally; }
    const Plan& plan() const { return plan_; }
    const Verdict& verdict() const { return verdict_; }
    Missing missing() const { return missing_; }

  private:
    Outcome plan_and_apply(BookReader& book);
    Outcome put_cards_in_place();
    bool make_folder();
    PlanInput input() const;

    const SyncRequest& request_;
    FolderSide& folder_;
    BookSeen book_;
    Plan plan_;
    Missing missing_;
    Verdict verdict_;
    std::map<int, polozka> entries_;  // the records of the entries the changes need
    std::unique_ptr<platform::FolderWriter> writer_;
    SyncChanges changes_;
    Report report_;
};
