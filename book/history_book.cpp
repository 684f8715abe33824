// The book's history through the Book interface: read, the ways back planned and gone, cleared.
#include <string>

#include "book/book.h"
#include "book/history_file.h"
#include "book/history_way.h"
#include "book/records.h"

BookError LockedBook::fingerprint(std::uint64_t& hash) {
    BookHash book;
    BookError e;
    if (data_ != nullptr) {
        moved_ = true;
        e = book_records::read_loop(
            *data_, 0, [](std::int32_t, const polozka&) { return true; }, &book);
    }
    hash = book.value();
    return e;
}

BookError Book::read_history(const std::function<bool(const HistoryRecord& record)>& each,
                             bool& torn) {
    torn = false;
    std::unique_ptr<platform::File> f;
    if (BookError e = BookError::of(files_.open_for_reading(history_file_name, f)); !e.ok()) {
        return e;
    }
    if (!f) {
        return {};
    }
    return each_record(*f, each, torn);
}

namespace {

// The book as it is now, without the lock: its fingerprint and its whole records.
BookError book_now(Book& book, platform::Files& files, std::uint64_t& hash, std::int32_t& slots) {
    SlotReader reader(files);
    if (BookError e = reader.open(); !e.ok()) {
        return e;
    }
    if (BookError e = reader.count(slots); !e.ok()) {
        return e;
    }
    return book.read_records([](std::int32_t, const polozka&) { return true; }, hash);
}

}  // namespace

BookError Book::plan_undo(bool force, Way& way) {
    std::uint64_t hash = 0;
    std::int32_t slots = 0;
    if (BookError e = book_now(*this, files_, hash, slots); !e.ok()) {
        return e;
    }
    return ::plan_undo(*this, hash, slots, force, way);
}

BookError Book::plan_restore(std::uint64_t number, bool force, Way& way) {
    std::uint64_t hash = 0;
    std::int32_t slots = 0;
    if (BookError e = book_now(*this, files_, hash, slots); !e.ok()) {
        return e;
    }
    return ::plan_restore(*this, number, hash, slots, force, way);
}

namespace {

// A way planned under the lock, on the book as it is then; refused when it has a problem.
template <typename Plan>
Prepare way_under_lock(Way& way, Plan plan) {
    return [&way, plan](LockedBook& now, Change& change) {
        std::uint64_t hash = 0;
        if (BookError e = now.fingerprint(hash); !e.ok()) {
            return e;
        }
        if (BookError e = plan(hash, now.records()); !e.ok()) {
            return e;
        }
        if (way.problem != WayProblem::none) {
            return BookError::about(BookError::Kind::refused, data_file_name);
        }
        change = way.change;
        return BookError{};
    };
}

}  // namespace

BookError Book::undo(bool force, Way& way) {
    return apply(way_under_lock(way, [&](std::uint64_t hash, std::int32_t slots) {
        return ::plan_undo(*this, hash, slots, force, way);
    }));
}

BookError Book::restore(std::uint64_t number, bool force, Way& way) {
    return apply(way_under_lock(way, [&](std::uint64_t hash, std::int32_t slots) {
        return ::plan_restore(*this, number, hash, slots, force, way);
    }));
}

BookError Book::clear_history() {
    // Under the rewrite's lock, so that no change is recorded meanwhile.
    std::unique_ptr<platform::File> lock;
    if (BookError e = BookError::of(files_.open_locked(backup_file_name, lock)); !e.ok()) {
        return e;
    }
    std::unique_ptr<platform::File> journal;
    if (BookError e = BookError::of(files_.open_for_reading(history_file_name, journal));
        !e.ok() || !journal) {
        return e;  // no history: nothing to clear
    }
    HistoryRecord mark;
    bool found = false;
    std::int64_t end = 0;
    std::int64_t size = 0;
    if (BookError e = newest_record(*journal, mark, found, end, size); !e.ok()) {
        return e;
    }
    journal.reset();
    std::uint64_t hash = 0;
    std::int32_t slots = 0;
    if (BookError e = book_now(*this, files_, hash, slots); !e.ok()) {
        return e;
    }
    mark.number = found ? mark.number + 1 : 1;
    mark.time = files_.now();
    mark.origin = origin_.what;
    mark.kind = ChangeKind::cleared;
    mark.of = 0;
    mark.before = hash;
    mark.after = hash;
    mark.slots_before = slots;
    mark.slots_after = slots;
    mark.edits.clear();
    const std::string bytes = history_format::encode(mark);
    std::unique_ptr<platform::File> cleared;
    if (BookError e = BookError::of(files_.begin_replacement(history_file_name, cleared));
        !e.ok()) {
        return e;
    }
    cleared->write(bytes.data(), 1, bytes.size());
    if (cleared->failed()) {
        return BookError::of(cleared->failure());
    }
    return BookError::of(cleared->commit());
}
