// A change of the book, general enough for every change either program makes and for the
// history to record and reverse any of them: edits on slots of the book as it is under the
// rewrite's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "base/polozka.h"

// At slot, `removed` records taken away and `inserted` records put in their place. expected,
// when not empty, is what the removed records must still be (the entry a person was shown);
// otherwise they are taken as they are.
struct Edit {
    std::int32_t slot = 0;
    std::int32_t removed = 0;
    std::vector<polozka> expected;
    std::vector<polozka> inserted;
    // More records after inserted, made one at a time when they are written, so that a large
    // import is never held as records: made(i, record) for i from 0 to made_count - 1.
    std::int32_t made_count = 0;
    std::function<void(std::int32_t i, polozka& record)> made;

    std::int32_t inserted_count() const {
        return static_cast<std::int32_t>(inserted.size()) + made_count;
    }
};

// What a change is, for the history: one of its own, the undo of one, a restore of the book as
// one left it, or (the history's alone) the mark where the history was cleared.
enum class ChangeKind : std::uint8_t { change, undo, restore, cleared };

// A change: its edits in slot order, none overlapping the next. Slot 0 is the placeholder: a
// change to a book that has no whole record addresses slot 1 for its first entry, and the
// placeholder is written before it. book_hash, when given, is the fingerprint (book_hash()) the
// whole book must still have; otherwise only the edits' expected records are checked.
struct Change {
    std::vector<Edit> edits;
    std::optional<std::uint64_t> book_hash;
    ChangeKind kind = ChangeKind::change;
    std::uint64_t of = 0;  // an undo's change undone, a restore's change restored
};
