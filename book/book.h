// The book layer under both programs: the data file "adresar.dat" and its backup "adresar.bak",
// read in one loop and changed by one rewrite. Every change is a Change (book/change.h) made
// under a lock that excludes every other rewrite in the folder, on the book as it is then, so
// that two windows on the same folder never lose or corrupt an entry. The layer prints nothing
// and keeps no state of a program: what fails comes back as a BookError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/hash.h"
#include "base/polozka.h"
#include "book/change.h"
#include "book/error.h"
#include "book/history.h"
#include "platform/file_layer.h"

inline constexpr const char* data_file_name = "adresar.dat";
inline constexpr const char* backup_file_name = "adresar.bak";

// Slot numbers are 16-bit: a walk reaches slots 1 to 32,766 of a larger file.
inline constexpr std::int32_t max_slots = 32767;

// Called for each entry with its slot; false stops the reading.
using EachEntry = std::function<bool(std::int32_t slot, const polozka& pol)>;

// What made a change, passed in by the program that makes it, for the history: the program and
// its command ("adresar" for the address book's menu, "adresar-tool add", "adresar-tool sync
// /home/jan/karty").
struct Origin {
    std::string what;
};

// The data file open for reading at chosen slots: the address book's walk, the tool's slot.
class SlotReader {
  public:
    explicit SlotReader(platform::Files& files = platform::system_files());
    ~SlotReader();

    // Opens the data file. A missing file is no failure: an empty book (exists() false).
    BookError open();
    bool exists() const { return file_ != nullptr; }
    // The number of whole records the file holds, slot 0 among them (its largest value for a
    // file beyond the 32-bit range).
    BookError count(std::int32_t& records);
    BookError read(std::int32_t slot, polozka& pol);
    void close();

  private:
    platform::Files& files_;
    std::unique_ptr<platform::File> file_;
};

// The book as a change sees it under the lock, before anything is written.
class LockedBook {
  public:
    LockedBook(platform::File* data, std::int32_t records) : data_(data), records_(records) {}
    bool exists() const { return data_ != nullptr; }
    std::int32_t records() const { return records_; }
    // Every entry, slot 1 on, in the one read loop (see Book::read_entries).
    BookError read_entries(const EachEntry& each);
    // The fingerprint of the whole book (BookHash), every record read.
    BookError fingerprint(std::uint64_t& hash);
    // Whether the stream is no longer where the count left it (at the start).
    bool moved() const { return moved_; }

  private:
    platform::File* data_;
    std::int32_t records_;
    bool moved_ = false;
};

// The edit that appends records to the book as it is under the lock: at its end, or at slot 1
// of a book without a whole record, whose placeholder is then written first.
Edit appended(const LockedBook& book, std::vector<polozka> records);

// A change that looks at the book under the lock first: it fills change, or refuses with an
// error (Kind::refused when it has nothing to do, or says why itself).
using Prepare = std::function<BookError(LockedBook& book, Change& change)>;

// What the data file and its backup hold, slot for slot (Book::compare_backup).
struct BackupComparison {
    std::int64_t data_slots = 0;
    std::int64_t backup_slots = 0;
    std::int64_t first_difference = -1;  // the first slot that differs; -1 for none
};

class Book {
  public:
    // A book to read, or to change with changes made by origin.
    explicit Book(Origin origin = {}, platform::Files& files = platform::system_files());

    // Calls each(slot, record) for every entry (slot 1 onwards, all of them, beyond the 16-bit
    // range too) until it returns false; a missing data file is an empty book. sized, when
    // given, is told the number of entries first.
    BookError read_entries(const EachEntry& each,
                           const std::function<void(std::int32_t entries)>& sized = {});
    // Every record from slot 0, and the fingerprint of the whole book (book_hash): what a
    // change with Change::book_hash is compared with.
    BookError read_records(const EachEntry& each, std::uint64_t& hash);

    // Appends pol (refused, Kind::full, when the file holds 32,767 slots already); slot, when
    // given, receives its slot.
    BookError append(const polozka& pol, std::int32_t* slot = nullptr);
    // Removes slot, provided it still holds shown byte for byte (Kind::entry_changed). The
    // records after it move up by one. passed_through, when given, ends holding the last record
    // the rewrite copied, as a buffer that every copied record passed through would.
    BookError remove(std::int32_t slot, const polozka& shown, polozka* passed_through = nullptr);
    // Puts replacement in slot, provided it still holds shown byte for byte.
    BookError replace(std::int32_t slot, const polozka& shown, const polozka& replacement);
    // Any change, through the one rewrite.
    BookError apply(const Change& change);
    BookError apply(const Prepare& prepare);

    // Reads the data file and its backup side by side.
    BookError compare_backup(BackupComparison& found);

    // ---- The history (book/history.h) ----
    // Every sound record of the journal, oldest first, until each returns false; torn tells
    // whether bytes that are no record were found (a change cut short, or damage: the records
    // after it are read all the same).
    BookError read_history(const std::function<bool(const HistoryRecord& record)>& each,
                           bool& torn);
    // The way to the book as it was before the newest change (an undo right after an undo goes
    // one change further back), or as it was right after change number, on the book and the
    // history as they are now. force: across a change made from outside, each removed record
    // still checked.
    BookError plan_undo(bool force, Way& way);
    BookError plan_restore(std::uint64_t number, bool force, Way& way);
    // The same, planned again and gone under the rewrite's lock: a change of its own, recorded,
    // so that it can be undone. A way with a problem is refused (Kind::refused).
    BookError undo(bool force, Way& way);
    BookError restore(std::uint64_t number, bool force, Way& way);
    // Empties the history: the journal holds only the mark that it was cleared, so that the
    // changes' numbers go on.
    BookError clear_history();

  private:
    Origin origin_;
    platform::Files& files_;
};

// The fingerprint of a whole book: every record from slot 0 in turn.
class BookHash {
  public:
    void add(const polozka* records, std::size_t count) { hash_.add(records, count * record_size); }
    std::uint64_t value() const { return hash_.value(); }

  private:
    StreamHash hash_;
};
