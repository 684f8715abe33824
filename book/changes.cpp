// The changes of one entry that both programs make, and any other change, each through the one
// rewrite (book/rewrite.h).
#include "book/book.h"
#include "book/rewrite.h"

Edit appended(const LockedBook& book, std::vector<polozka> records) {
    Edit edit;
    edit.slot = book.records() > 0 ? book.records() : 1;
    edit.inserted = std::move(records);
    return edit;
}

BookError Book::append(const polozka& pol, std::int32_t* slot) {
    const Prepare prepare = [&](LockedBook& book, Change& change) {
        if (book.records() >= max_slots) {
            // Its slot number would not fit in 16 bits, so the entry could never be shown.
            return BookError::about(BookError::Kind::full, data_file_name, max_slots);
        }
        change.edits.push_back(appended(book, {pol}));
        if (slot != nullptr) {
            *slot = change.edits.back().slot;
        }
        return BookError{};
    };
    return rewrite_book(files_, origin_, &prepare, nullptr, nullptr);
}

namespace {

// The change of one slot that a person was shown: removed, or replaced when replacement is
// given. A slot the book no longer has holds no longer the entry shown.
Prepare slot_change(std::int32_t slot, const polozka& shown, const polozka* replacement) {
    return [=, &shown](LockedBook& book, Change& change) {
        if (!book.exists() || slot < 1 || book.records() <= slot) {
            return BookError::about(BookError::Kind::entry_changed, data_file_name);
        }
        Edit edit;
        edit.slot = slot;
        edit.removed = 1;
        edit.expected.push_back(shown);
        if (replacement != nullptr) {
            edit.inserted.push_back(*replacement);
        }
        change.edits.push_back(std::move(edit));
        return BookError{};
    };
}

}  // namespace

BookError Book::remove(std::int32_t slot, const polozka& shown, polozka* passed_through) {
    const Prepare prepare = slot_change(slot, shown, nullptr);
    return rewrite_book(files_, origin_, &prepare, nullptr, passed_through);
}

BookError Book::replace(std::int32_t slot, const polozka& shown, const polozka& replacement) {
    const Prepare prepare = slot_change(slot, shown, &replacement);
    return rewrite_book(files_, origin_, &prepare, nullptr, nullptr);
}

BookError Book::apply(const Change& change) {
    return rewrite_book(files_, origin_, nullptr, &change, nullptr);
}

BookError Book::apply(const Prepare& prepare) {
    return rewrite_book(files_, origin_, &prepare, nullptr, nullptr);
}
