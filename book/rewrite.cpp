#include "book/rewrite.h"

#include <cstring>
#include <vector>

#include "book/history_file.h"
#include "book/records.h"

namespace {

using Kind = BookError::Kind;

// A backup emptied for a change that then fails is given back the records of the data file as
// it is then, so that a full disk or a closed folder leaves no half-written or foreign backup.
// The failure is the change's; the backup is put right as far as it goes.
struct BackupRestore {
    platform::Files& files;
    platform::File& backup;
    bool armed = false;
    ~BackupRestore() {
        if (!armed) {
            return;
        }
        std::unique_ptr<platform::File> data;
        if (!files.open_for_reading(data_file_name, data).ok || !backup.cut(0).ok) {
            return;
        }
        if (data) {
            book_records::copy(*data, backup);
        }
        (void)backup.sync();
    }
};

// Whether a change to a book without a whole record has its placeholder written first.
bool implicit_placeholder(const Change& change, std::int32_t records) {
    return records == 0 && !change.edits.empty() && change.edits.front().slot >= 1;
}

bool same_records(const polozka* a, const polozka* b, std::size_t n) {
    return std::memcmp(a, b, n * record_size) == 0;
}

class Rewrite {
  public:
    Rewrite(platform::Files& files, const Origin& origin, polozka* passed_through)
        : files_(files), origin_(origin), passed_through_(passed_through) {}

    BookError run(const Prepare* prepare, const Change* given);

  private:
    BookError open();
    BookError check(const Change& change);
    BookError check_whole(const Change& change, std::uint64_t hash);
    BookError check_expected(const Edit& edit);
    BookError write(const Change& change, std::int32_t& written);
    BookError copy_to(std::int32_t end, std::int32_t& at, std::int32_t& written);
    BookError pass_over(const Edit& edit, std::int32_t& at);
    void write_inserted(const Edit& edit);
    BookError holds_exactly(std::int32_t records);
    BookError replace_data(const Change& change, std::int32_t written);
    BookError record(const Change& change, std::int32_t written);
    void copied(const polozka* records, std::size_t n) {
        before_.add(records, n);
        after_.add(records, n);
    }

    platform::Files& files_;
    const Origin& origin_;
    polozka* passed_through_;
    // For the history: the fingerprints of the book before and after, the records each edit
    // removed, and the change's number.
    BookHash before_;
    BookHash after_;
    std::vector<std::vector<polozka>> removed_;
    std::uint64_t number_ = 0;
    std::unique_ptr<platform::File> backup_;
    std::unique_ptr<platform::File> data_;
    std::int32_t records_ = 0;
    bool data_at_start_ = true;  // the data file's stream is where its count left it
    bool reached_end_ = false;   // a copy read the data file to its end
};

BookError Rewrite::open() {
    if (BookError e = BookError::of(files_.open_locked(backup_file_name, backup_)); !e.ok()) {
        return e;
    }
    if (BookError e = BookError::of(files_.open_for_reading(data_file_name, data_)); !e.ok()) {
        return e;
    }
    if (BookError e = BookError::of(backup_->take_mode_of(data_file_name)); !e.ok()) {
        return e;
    }
    records_ = 0;
    return data_ ? book_records::count(*data_, records_) : BookError{};
}

BookError Rewrite::check(const Change& change) {
    const std::int32_t effective = implicit_placeholder(change, records_) ? 1 : records_;
    std::int64_t total = effective;
    std::int32_t end = 0;
    for (const Edit& e : change.edits) {
        if (e.slot < end || e.removed < 0 || e.slot + e.removed > effective ||
            (!e.expected.empty() && e.expected.size() != static_cast<std::size_t>(e.removed))) {
            return BookError::about(Kind::book_changed, data_file_name);
        }
        end = e.slot + e.removed;
        total += e.inserted_count() - e.removed;
    }
    if (change.book_hash) {
        if (BookError e = check_whole(change, *change.book_hash); !e.ok()) {
            return e;
        }
    }
    // A book beyond the range (from elsewhere) may still shrink; no change makes it grow there.
    if (total > max_slots && total > records_) {
        return BookError::about(Kind::too_many, data_file_name, total, max_slots);
    }
    if (!change.book_hash) {
        for (const Edit& e : change.edits) {
            if (BookError error = check_expected(e); !error.ok()) {
                return error;
            }
        }
    }
    return {};
}

// The whole book read: its fingerprint, and each edit's expected records on the way.
BookError Rewrite::check_whole(const Change& change, std::uint64_t hash) {
    BookHash fingerprint;
    bool same = true;
    if (data_) {
        data_at_start_ = false;
        auto edit = change.edits.begin();
        BookError e = book_records::read_loop(
            *data_, 0,
            [&](std::int32_t slot, const polozka& pol) {
                while (edit != change.edits.end() && slot >= edit->slot + edit->removed) {
                    ++edit;
                }
                if (edit != change.edits.end() && !edit->expected.empty() && slot >= edit->slot) {
                    same = same && same_records(&pol, &edit->expected[slot - edit->slot], 1);
                }
                return true;
            },
            &fingerprint);
        if (!e.ok()) {
            return e;
        }
    }
    if (!same || fingerprint.value() != hash) {
        return BookError::about(Kind::book_changed, data_file_name);
    }
    return {};
}

// Under the lock: the slots must still hold the records the change was made for, or another
// window changed the file meanwhile and they would be the wrong ones.
BookError Rewrite::check_expected(const Edit& edit) {
    if (edit.expected.empty()) {
        return {};
    }
    const auto n = static_cast<std::size_t>(edit.removed);
    if (data_ && edit.slot >= 0 && records_ >= edit.slot + edit.removed) {
        data_at_start_ = false;
        if (BookError e = book_records::seek_slot(*data_, edit.slot); !e.ok()) {
            return e;
        }
        std::vector<polozka> now(n);
        if (data_->read(now.data(), record_size, n) == n &&
            same_records(now.data(), edit.expected.data(), n)) {
            return {};
        }
        if (data_->failed()) {
            return BookError::of(data_->failure());
        }
    }
    return BookError::about(Kind::entry_changed, data_file_name);
}

// Copies the data file's slots from at up to end: to the file's end when end is its last slot.
BookError Rewrite::copy_to(std::int32_t end, std::int32_t& at, std::int32_t& written) {
    if (end <= at && end < records_) {
        return {};
    }
    const bool to_the_end = end >= records_;
    const std::int32_t copied = book_records::copy(
        *data_, *backup_, to_the_end ? INT32_MAX : end - at, passed_through_,
        [this](const polozka* records, std::size_t n) { this->copied(records, n); });
    written += copied;
    reached_end_ = reached_end_ || to_the_end;
    if (copied != end - at) {
        return book_records::short_copy(*data_, *backup_, copied, end - at);
    }
    at = end;
    return {};
}

// The records an edit removes, kept for the history: passed over when they were checked under
// the lock, read through otherwise.
BookError Rewrite::pass_over(const Edit& edit, std::int32_t& at) {
    std::vector<polozka>& removed = removed_.emplace_back();
    if (edit.removed == 0) {
        return {};
    }
    at += edit.removed;
    if (!edit.expected.empty()) {
        removed = edit.expected;
        before_.add(removed.data(), removed.size());
        return book_records::seek_slot(*data_, at);
    }
    removed.resize(static_cast<std::size_t>(edit.removed));
    const std::size_t got = data_->read(removed.data(), record_size, removed.size());
    if (got != removed.size()) {
        return data_->failed() ? BookError::of(data_->failure())
                               : BookError::about(Kind::copy_shrank, data_->name(),
                                                  static_cast<std::int64_t>(got), edit.removed);
    }
    before_.add(removed.data(), removed.size());
    return {};
}

void Rewrite::write_inserted(const Edit& edit) {
    if (!edit.inserted.empty()) {
        backup_->write(edit.inserted.data(), record_size, edit.inserted.size());
        after_.add(edit.inserted.data(), edit.inserted.size());
    }
    polozka made{};
    for (std::int32_t i = 0; i < edit.made_count; ++i) {
        made = polozka{};
        edit.made(i, made);
        backup_->write(&made, record_size, 1);
        after_.add(&made, 1);
    }
}

BookError Rewrite::write(const Change& change, std::int32_t& written) {
    written = 0;
    std::int32_t at = 0;  // the next slot of the data file to copy
    const bool placeholder = implicit_placeholder(change, records_);
    if (placeholder) {
        static const polozka zero{};
        backup_->write(&zero, record_size, 1);  // a new book: the placeholder slot 0
        after_.add(&zero, 1);
        written = 1;
    } else if (records_ > 0 && !data_at_start_) {
        if (BookError e = book_records::seek_slot(*data_, 0); !e.ok()) {
            return e;
        }
    }
    const std::int32_t offset = placeholder ? 1 : 0;  // its edits' slots are one past the file's
    for (const Edit& edit : change.edits) {
        if (records_ > 0) {
            if (BookError e = copy_to(edit.slot - offset, at, written); !e.ok()) {
                return e;
            }
        }
        if (BookError e = pass_over(edit, at); !e.ok()) {
            return e;
        }
        write_inserted(edit);
        written += edit.inserted_count();
    }
    if (records_ > 0 && !reached_end_) {
        return copy_to(records_, at, written);
    }
    return {};
}

// The last guard before the data file is replaced: the backup must hold exactly the records the
// new content has, so that no unseen failure can shrink the address book.
BookError Rewrite::holds_exactly(std::int32_t records) {
    std::int64_t size = 0;
    if (BookError e = BookError::of(backup_->size(size)); !e.ok()) {
        return e;
    }
    const std::int64_t wanted = static_cast<std::int64_t>(records) * record_size;
    if (size != wanted) {
        return BookError::about(Kind::backup_size, backup_->name(), size, wanted);
    }
    return {};
}

// The change in the history, synced before the data file is replaced: its edits as the book
// before it had them, with the records each removed and inserted. A change to a book without a
// whole record inserts the placeholder with its entries at slot 0.
BookError Rewrite::record(const Change& change, std::int32_t written) {
    HistoryRecord head;
    head.time = files_.now();
    head.origin = origin_.what;
    head.kind = change.kind;
    head.of = change.of;
    head.before = before_.value();
    head.after = after_.value();
    head.slots_before = records_;
    head.slots_after = written;
    std::vector<history_format::EditSource> edits;
    const auto inserted_of = [](const Edit& e) {
        return [&e](std::int32_t i, polozka& pol) {
            if (static_cast<std::size_t>(i) < e.inserted.size()) {
                pol = e.inserted[static_cast<std::size_t>(i)];
            } else {
                e.made(i - static_cast<std::int32_t>(e.inserted.size()), pol);
            }
        };
    };
    if (implicit_placeholder(change, records_)) {
        std::int32_t count = 1;
        for (const Edit& e : change.edits) {
            count += e.inserted_count();
        }
        edits.push_back({0, nullptr, 0, count, [&](std::int32_t i, polozka& pol) {
                             pol = polozka{};  // i 0: the placeholder
                             for (const Edit& e : change.edits) {
                                 if (i >= 1 && i <= e.inserted_count()) {
                                     inserted_of(e)(i - 1, pol);
                                     return;
                                 }
                                 i -= i >= 1 ? e.inserted_count() : 0;
                             }
                         }});
    } else {
        for (std::size_t i = 0; i < change.edits.size(); ++i) {
            const Edit& e = change.edits[i];
            edits.push_back({e.slot, removed_[i].data(),
                             static_cast<std::int32_t>(removed_[i].size()), e.inserted_count(),
                             inserted_of(e)});
        }
    }
    BookError e = append_history(files_, head, edits);
    number_ = head.number;
    return e;
}

// The backup copied to a file beside the data file, which replaces it in one step, once the
// history has the change.
BookError Rewrite::replace_data(const Change& change, std::int32_t written) {
    std::unique_ptr<platform::File> temporary;
    if (BookError e = BookError::of(files_.begin_replacement(data_file_name, temporary)); !e.ok()) {
        return e;
    }
    if (BookError e = book_records::seek_slot(*backup_, 0); !e.ok()) {
        return e;
    }
    const std::int32_t copied = book_records::copy(*backup_, *temporary);
    if (backup_->failed()) {
        return BookError::of(backup_->failure());
    }
    if (temporary->failed()) {
        return BookError::of(temporary->failure());
    }
    if (copied != written) {
        return BookError::about(Kind::temporary_short, temporary->name(), copied, written);
    }
    // Written out first, so that a full disk is told on the file it fills; then the history.
    if (BookError e = BookError::of(temporary->flush()); !e.ok()) {
        return e;
    }
    if (BookError e = record(change, written); !e.ok()) {
        return e;
    }
    return BookError::of(temporary->commit());
}

BookError Rewrite::run(const Prepare* prepare, const Change* given) {
    if (BookError e = open(); !e.ok()) {
        return e;
    }
    Change prepared;
    if (prepare != nullptr) {
        LockedBook book(data_.get(), records_);
        if (BookError e = (*prepare)(book, prepared); !e.ok()) {
            return e;
        }
        data_at_start_ = !book.moved();
        given = &prepared;
    }
    const Change& change = *given;
    if (BookError e = check(change); !e.ok()) {
        return e;
    }
    if (change.edits.empty()) {
        return {};  // nothing to write
    }
    BookError e;
    {
        // From the backup's emptying until the new content is in place.
        BackupRestore restore{files_, *backup_, true};
        e = BookError::of(backup_->cut(0));
        std::int32_t written = 0;
        if (e.ok()) {
            e = write(change, written);
        }
        // The new content goes to the backup first, synced before the data file is touched.
        if (e.ok() && data_ && data_->failed()) {
            e = BookError::of(data_->failure());
        }
        if (e.ok() && backup_->failed()) {
            e = BookError::of(backup_->failure());
        }
        if (e.ok()) {
            e = BookError::of(backup_->sync());
        }
        if (e.ok()) {
            e = holds_exactly(written);
        }
        // The data file is read no more, and Windows replaces no file that is open, not even
        // one that this process holds.
        data_.reset();
        if (e.ok()) {
            e = replace_data(change, written);
        }
        restore.armed = !e.ok();
    }
    // Now and then the history is pruned to its bounds; that it could not be is no failure of
    // the change, and the next prune tries again.
    if (e.ok() && number_ % kept_changes == 0) {
        prune_history(files_, files_.now());
    }
    return e;
}

}  // namespace

BookError rewrite_book(platform::Files& files, const Origin& origin, const Prepare* prepare,
                       const Change* given, polozka* passed_through) {
    Rewrite rewrite(files, origin, passed_through);
    return rewrite.run(prepare, given);
}
