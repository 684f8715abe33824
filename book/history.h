// The history of the book: a journal beside it ("adresar.history") of every change the one
// rewrite made, each record appended and synced before the data file is replaced. A record holds
// the change's number, its time, what made it, the fingerprint of the whole book before and
// after, and its edits with the records each removed and inserted, so that it can be applied
// either way. Records carry their length and a checksum: a record cut short by a crash is no
// record, and the next change cuts it off.
//
// Bounds: every hundredth change, the journal is rewritten (a synced temporary file renamed
// over it) without the changes that are both older than 30 days and not among the newest 100.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/polozka.h"
#include "book/change.h"

inline constexpr const char* history_file_name = "adresar.history";

// The bounds of the history: at least this many of the newest changes, and every change of at
// least this many days, are kept; a prune is tried at every kept_changes-th change.
inline constexpr std::uint64_t kept_changes = 100;
inline constexpr std::int64_t kept_days = 30;

struct HistoryEdit {
    std::int32_t slot = 0;  // in the book as it was before the change
    std::vector<polozka> removed;
    std::vector<polozka> inserted;
};

struct HistoryRecord {
    std::uint64_t number = 0;
    std::int64_t time = 0;  // seconds since 1970, UTC
    std::string origin;     // what made it: "adresar", "adresar-tool sync /home/jan/karty", ...
    ChangeKind kind = ChangeKind::change;
    std::uint64_t of = 0;      // an undo's change undone, a restore's change restored
    std::uint64_t before = 0;  // fingerprints of the whole book (BookHash)
    std::uint64_t after = 0;
    std::int32_t slots_before = 0;
    std::int32_t slots_after = 0;
    std::vector<HistoryEdit> edits;
};

// What a record of the journal tells, once the records after it and the book are known.
enum class ChangeState {
    done,      // the book went on from the state after it
    not_done,  // announced, but the book stayed as it was before it: it never happened
    unknown,   // the book after it is neither: it was changed from outside (a gap follows)
};

// What judging needs of a record.
struct HistoryLink {
    std::uint64_t number = 0;
    std::uint64_t before = 0;
    std::uint64_t after = 0;
};

// Each record's state, in order, from what follows it: the next record's book before, or the
// book as it is now (book_hash) after the newest.
std::vector<ChangeState> judge(const std::vector<HistoryLink>& links, std::uint64_t book_hash);

// What stands in the way of going back (undo, restore) or forward.
enum class WayProblem {
    none,
    no_history,      // the journal holds no change to go back to
    nothing_older,   // the oldest change kept is undone already
    no_such_change,  // restore: the history has no such change (any more)
    never_made,      // restore: the change was announced but never made
    gap,             // the book was changed from outside on the way: only with force
    same_book,       // the book is that one already
};

// The way from the book as it is to an earlier (or later) one of the history: the change that
// makes it, the change whose book it gives, and what stood in the way.
struct Way {
    Change change;
    std::uint64_t target = 0;     // undo: the book as it was before this change; restore: after it
    HistoryRecord target_record;  // that change's record, its edits left out
    WayProblem problem = WayProblem::none;
    std::uint64_t gap_after = 0;  // WayProblem::gap: the change after which the book was changed
};
