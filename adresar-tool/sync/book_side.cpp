#include "adresar-tool/sync/book_side.h"

#include <algorithm>

#include "adresar-tool/text/say.h"
#include "book/changes.h"
#include "book/entries.h"
#include "formats/entry/contact.h"
#include "platform/folder.h"

namespace {

// A hash of every record of the book in slot order, and their number.
class Fingerprint {
  public:
    void add(const polozka& pol) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&pol);
        for (std::size_t i = 0; i < record_size; ++i) {
            h_ = (h_ ^ bytes[i]) * 0x100000001B3ULL;
        }
        ++count_;
    }
    std::uint64_t value() const { return h_ ^ count_; }

  private:
    std::uint64_t h_ = 0xCBF29CE484222325ULL;
    std::uint64_t count_ = 0;
};

using Visit = std::function<bool(std::int32_t slot, const polozka& pol)>;

// A book read by walking its entries from the first.
class WalkedBook : public BookReader {
  public:
    bool read(BookSeen& seen) override {
        if (!look(seen.missing)) {
            return false;
        }
        Fingerprint print;
        const bool read = walk([&](std::int32_t, const polozka& pol) {
            seen.hashes.push_back(text_hash(pol));
            print.add(pol);
            return true;
        });
        seen.fingerprint = print.value();
        return read;
    }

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
    // Whether the book is missing; false, told, when that cannot be known.
    virtual bool look(bool& missing) = 0;
    virtual bool walk(const Visit& each) = 0;
};

class BookNow : public WalkedBook {
  protected:
    bool look(bool& missing) override {
        platform::FileFacts book;
        const platform::FileResult r = platform::file_facts(data_file_name, book);
        if (!r.ok) {
            tell("nelze zjistit údaje o " + r.path + ": " + r.reason);
            return false;
        }
        missing = !book.exists;
        return true;
    }
    bool walk(const Visit& each) override { return for_each_entry(each); }
};

// The book as the rewrite holds it open under its lock (no stream when there is no file).
class LockedBook : public WalkedBook {
  public:
    explicit LockedBook(named_file& f1) : f1_(f1) {}

  protected:
    bool look(bool& missing) override {
        missing = f1_.stream == nullptr;
        return true;
    }
    bool walk(const Visit& each) override {
        return f1_.stream == nullptr || for_each_entry_in(f1_, each);
    }

  private:
    named_file& f1_;
};

// The rewrite's changes of slots, in slot order.
std::vector<SlotChange> slot_changes(const BookChanges& changes) {
    std::vector<SlotChange> slots;
    for (const auto& [entry, record] : changes.replaced) {
        slots.push_back({entry + 1, &record});
    }
    for (const int entry : changes.deleted) {
        slots.push_back({entry + 1, nullptr});
    }
    std::sort(slots.begin(), slots.end(),
              [](const SlotChange& a, const SlotChange& b) { return a.slot < b.slot; });
    return slots;
}

}  // namespace

BookReader& book_as_it_is() {
    static BookNow book;
    return book;
}

BookWrite rewrite_if_unchanged(const BookChanges& changes, std::uint64_t fingerprint) {
    if (changes.empty()) {
        return BookWrite::done;
    }
    bool same_book = true;
    const bool rewritten = rewrite_entries(
        false,
        [&](named_file& f1, std::int32_t) {
            Fingerprint print;
            if (f1.stream != nullptr &&
                !for_each_entry_in(f1, [&](std::int32_t, const polozka& pol) {
                    print.add(pol);
                    return true;
                })) {
                return false;
            }
            same_book = print.value() == fingerprint;
            return same_book;
        },
        slot_changes(changes), changes.added);
    if (rewritten) {
        return BookWrite::done;
    }
    return same_book ? BookWrite::failed : BookWrite::changed;
}

BookWrite rewrite_under_lock(
    const std::function<bool(BookReader& book, BookChanges& changes)>& decide) {
    BookChanges changes;
    // Filled under the lock: the rewrite looks at its changes only once its accept agreed.
    std::vector<SlotChange> slots;
    bool decided = false;
    bool agreed = false;
    const bool rewritten = rewrite_entries(
        false,
        [&](named_file& f1, std::int32_t) {
            LockedBook book(f1);
            decided = true;
            if (!decide(book, changes) || changes.empty()) {
                return false;
            }
            slots = slot_changes(changes);
            agreed = true;
            return true;
        },
        slots, changes.added);
    if (rewritten || (decided && !agreed)) {
        return BookWrite::done;
    }
    return BookWrite::failed;
}

bool backup_has_entries() {
    platform::FileFacts bak;
    return platform::file_facts(backup_file_name, bak).ok && bak.exists &&
           bak.size >= 2 * static_cast<std::int64_t>(record_size);
}
