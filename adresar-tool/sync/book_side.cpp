#include "adresar-tool/sync/book_side.h"

#include <algorithm>

#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "formats/entry/contact.h"
#include "platform/folder.h"

namespace {

using Visit = std::function<bool(std::int32_t slot, const polozka& pol)>;

// A book read by walking its entries from the first.
class WalkedBook : public BookReader {
  public:
    BookRead entries(const std::set<int>& wanted, const BookSeen& seen,
                     std::map<int, polozka>& records) override {
        if (wanted.empty()) {
            return BookRead::read;
        }
        bool same = true;
        const bool read = walk([&](std::int32_t slot, const polozka& pol) {
            const auto entry = static_cast<std::size_t>(slot - 1);
            if (wanted.count(slot - 1) != 0) {
                same = entry < seen.hashes.size() && text_hash(pol) == seen.hashes[entry];
                records[slot - 1] = pol;
            }
            return same && records.size() < wanted.size();
        });
        if (!read) {
            return BookRead::failed;
        }
        return same && records.size() == wanted.size() ? BookRead::read : BookRead::changed;
    }

  protected:
    // Every entry from slot 1; false, told, when the book cannot be read.
    virtual bool walk(const Visit& each) = 0;
};

class BookNow : public WalkedBook {
  public:
    bool read(BookSeen& seen) override {
        platform::FileFacts book;
        const platform::FileResult r = platform::file_facts(data_file_name, book);
        if (!r.ok) {
            tell("nelze zjistit údaje o " + looked_at(r.path) + ": " + r.reason);
            return false;
        }
        seen.missing = !book.exists;
        return !told(Book().read_records(
            [&](std::int32_t slot, const polozka& pol) {
                if (slot > 0) {
                    seen.hashes.push_back(text_hash(pol));
                }
                return true;
            },
            seen.fingerprint));
    }

  protected:
    bool walk(const Visit& each) override { return !told(Book().read_entries(each)); }
};

// The book as the rewrite holds it open under its lock.
class BookLocked : public WalkedBook {
  public:
    explicit BookLocked(LockedBook& book) : book_(book) {}

    bool read(BookSeen& seen) override {
        seen.missing = !book_.exists();
        return walk([&](std::int32_t, const polozka& pol) {
                   seen.hashes.push_back(text_hash(pol));
                   return true;
               }) &&
               !told(book_.fingerprint(seen.fingerprint));
    }

  protected:
    bool walk(const Visit& each) override { return !told(book_.read_entries(each)); }

  private:
    LockedBook& book_;
};

Edit one_slot(int entry, const polozka* replacement) {
    Edit edit;
    edit.slot = entry + 1;
    edit.removed = 1;
    if (replacement != nullptr) {
        edit.inserted.push_back(*replacement);
    }
    return edit;
}

// The rewrite's edits in slot order, those added last at the end: at slot, the book's number
// of records (1 for a book without a whole record, whose placeholder the rewrite writes).
Change change_of(const BookChanges& changes, std::int32_t append_at) {
    Change change;
    for (const auto& [entry, record] : changes.replaced) {
        change.edits.push_back(one_slot(entry, &record));
    }
    for (const int entry : changes.deleted) {
        change.edits.push_back(one_slot(entry, nullptr));
    }
    std::sort(change.edits.begin(), change.edits.end(),
              [](const Edit& a, const Edit& b) { return a.slot < b.slot; });
    if (!changes.added.empty()) {
        Edit edit;
        edit.slot = append_at;
        edit.inserted = changes.added;
        change.edits.push_back(std::move(edit));
    }
    return change;
}

Origin sync_of(const std::string& folder) {
    return Origin{"adresar-tool sync " + folder};
}

}  // namespace

BookReader& book_as_it_is() {
    static BookNow book;
    return book;
}

BookWrite rewrite_if_unchanged(const BookChanges& changes, const BookSeen& seen,
                               const std::string& folder) {
    if (changes.empty()) {
        return BookWrite::done;
    }
    Change change = change_of(changes, static_cast<std::int32_t>(seen.hashes.size()) + 1);
    change.book_hash = seen.fingerprint;
    const BookError e = Book(sync_of(folder)).apply(change);
    if (e.kind == BookError::Kind::book_changed) {
        return BookWrite::changed;
    }
    return told(e) ? BookWrite::failed : BookWrite::done;
}

BookWrite rewrite_under_lock(
    const std::string& folder,
    const std::function<bool(BookReader& book, BookChanges& changes)>& decide) {
    bool decided = false;
    bool agreed = false;
    const BookError e = Book(sync_of(folder)).apply([&](LockedBook& locked, Change& change) {
        BookLocked book(locked);
        BookChanges changes;
        decided = true;
        if (!decide(book, changes) || changes.empty()) {
            return BookError::about(BookError::Kind::refused, data_file_name);
        }
        change = change_of(changes, locked.records() > 0 ? locked.records() : 1);
        agreed = true;
        return BookError{};
    });
    if (e.ok() || (decided && !agreed && e.kind == BookError::Kind::refused)) {
        return BookWrite::done;
    }
    told(e);
    return BookWrite::failed;
}

bool backup_has_entries() {
    platform::FileFacts bak;
    return platform::file_facts(backup_file_name, bak).ok && bak.exists &&
           bak.size >= 2 * static_cast<std::int64_t>(record_size);
}
