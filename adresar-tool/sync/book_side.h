// The book as a sync reads and changes it: every call of the sync into the book layer is here.
// A sync reads the book twice, the texts of every entry for the plan and then the records of the
// entries its changes need, and makes all its changes in one rewrite. It reads either the book
// as it is, then rewrites it only if it is still the book that was read; or, when another window
// keeps changing it, everything under the rewrite's lock, other writers waiting meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/polozka.h"

// The book as the plan saw it.
struct BookSeen {
    std::vector<std::uint64_t> hashes;  // the text hash of each entry, slot 1 first
    std::uint64_t fingerprint = 0;      // of every record, to tell that the book changed since
    bool missing = false;               // adresar.dat does not exist
};

enum class BookRead { read, changed, failed };

// One way of reading the book: as it is now, or under the rewrite's lock.
class BookReader {
  public:
    virtual ~BookReader() = default;
    // The book's entries for the plan. False, told, when it cannot be read.
    virtual bool read(BookSeen& seen) = 0;
    // The records of the entries wanted (0 is slot 1) into records, each still the entry seen
    // has there: changed when the book is no longer the one seen. failed, told.
    virtual BookRead entries(const std::set<int>& wanted, const BookSeen& seen,
                             std::map<int, polozka>& records) = 0;
};

// The book as it is now: each read opens it anew.
BookReader& book_as_it_is();

// Every change a sync makes in the book, applied in one rewrite: slots as the book seen has
// them.
struct BookChanges {
    std::vector<std::pair<int, polozka>> replaced;  // an entry (0 is slot 1), its new record
    std::vector<int> deleted;                       // entries
    std::vector<polozka> added;                     // appended, in this order
    bool empty() const { return replaced.empty() && deleted.empty() && added.empty(); }
};

enum class BookWrite { done, changed, failed };

// The changes in one rewrite, provided the book under the lock is still the one seen (its
// fingerprint): changed when it is not, and nothing is written. done at once for no changes.
// The history names the sync of folder as the change's maker.
BookWrite rewrite_if_unchanged(const BookChanges& changes, const BookSeen& seen,
                               const std::string& folder);

// Under the rewrite's lock, held until the new book is in place: decide reads the book through
// book and fills changes, which are then written in the same rewrite. Another program's change
// of the book waits for the lock meanwhile. When decide returns false, or leaves changes empty,
// nothing is written and the result is done (decide's own outcome is the caller's). failed,
// told, when the lock cannot be taken or the rewrite fails.
BookWrite rewrite_under_lock(
    const std::string& folder,
    const std::function<bool(BookReader& book, BookChanges& changes)>& decide);

// Whether adresar.bak holds entries: a way back for a book removed or emptied from outside.
bool backup_has_entries();
