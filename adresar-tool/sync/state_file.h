// The sync states beside the book: one file for each folder the book is synced with, private as
// the book, replaced whole (a synced temporary file renamed over it), and the lock that keeps a
// sync and the tool's edits from crossing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/polozka.h"
#include "platform/files.h"
#include "sync/plan.h"
#include "sync/state.h"

// The lock every sync and every edit of the tool takes (after it, the book's own lock): a sync
// reads the state, changes both sides and writes the state under it, so that an edit's word to
// the state is never lost in between.
class SyncLock {
  public:
    // False, told, when it cannot be taken.
    bool take();

  private:
    platform::LockedFile file_;
};

inline constexpr const char* sync_lock_name = "adresar.sync-lock";

// Reads the state of the folder at the absolute path folder. A missing file is the first sync:
// true with found false. False, told, when it cannot be read, is damaged or belongs to another
// folder.
bool read_state_file(const std::string& folder, SyncState& state, bool& found);

// Writes the state of the folder at the absolute path folder, its pairs given to the writer by
// pairs as they come (the state is never held whole as text): a temporary file beside it,
// synced, renamed over it, the folder synced. False, told, when a step fails.
bool write_state_file(const std::string& folder,
                      const std::function<void(StateWriter& writer)>& pairs);

// The names of the state files beside the book.
bool state_files(std::vector<std::string>& names);

// Tells every sync state that the entry in slot, which had the texts of before, now has those
// of after, so that each sync finds it again as the same entry and keeps its card. Done under
// the sync lock (held by the caller) before the book is rewritten: an edit that then fails
// leaves a word that the next sync finds unanswered and ignores. False, told, when a state
// cannot be read or written.
bool note_edit(std::int32_t slot, const polozka& before, const polozka& after);

// Reads each sync state beside the book, lets change change it (true when it did) and writes
// those it changed. False, told, when a state cannot be read or written.
bool change_states(const std::function<bool(SyncState& state)>& change);

// How many entries before slot have the texts of pol (read from the book): identical entries
// are paired in order. False, told, when the book cannot be read.
bool texts_rank(std::int32_t slot, const polozka& pol, std::size_t& rank);

// The pair of the state for the rank-th entry with those texts: by the texts an entry is known
// by, else by those it had before an edit that was noted and never written. -1 for none.
int pair_known_as(const SyncState& state, std::uint64_t texts, std::size_t rank);

// The cards a sync is about to put in place, beside the state of the folder at the absolute path
// folder, written (and synced) before the first of them is renamed: a run after an interruption
// knows them for the sync's own. Removed once the state is written. False, told, when it cannot
// be written or read; a missing file is none.
bool write_written_cards(const std::string& folder, const WrittenCards& written);
bool read_written_cards(const std::string& folder, WrittenCards& written);
void forget_written_cards(const std::string& folder);
