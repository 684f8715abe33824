// The one rewrite of the book over a file layer in memory that fails any call, cuts a write
// short or crashes: whatever happens, the data file holds its old or its new content in full,
// a change that did not happen says so, and the backup holds the data file's records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "book/book.h"
#include "tests/unit/book/memory_files.h"

namespace {

polozka entry(int n) {
    polozka pol{};
    std::snprintf(pol.jmeno, sizeof pol.jmeno, "Jmeno%d", n);
    std::snprintf(pol.prijmeni, sizeof pol.prijmeni, "Prijmeni%d", n);
    std::snprintf(pol.email, sizeof pol.email, "m%d@example.cz", n);
    std::memset(pol.mobil + 20, 'x', 10);  // bytes after a terminator count too
    return pol;
}

std::string bytes_of(const std::vector<polozka>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * record_size);
}

// The placeholder and entries 1 to n: 200 entries need several reads and writes a file.
std::vector<polozka> book_of(int n) {
    std::vector<polozka> records(1);
    for (int i = 1; i <= n; ++i) {
        records.push_back(entry(i));
    }
    return records;
}

struct Operation {
    const char* name;
    std::vector<polozka> before;
    std::function<BookError(Book& book)> run;
    std::vector<polozka> after;
};

std::vector<polozka> without(std::vector<polozka> records, std::size_t slot) {
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(slot));
    return records;
}

std::vector<polozka> with(std::vector<polozka> records, std::size_t slot, const polozka& pol) {
    records[slot] = pol;
    return records;
}

std::vector<polozka> plus(std::vector<polozka> records, const std::vector<polozka>& more) {
    records.insert(records.end(), more.begin(), more.end());
    return records;
}

// A sync's change: entries replaced and deleted, others appended, on the book as it was read.
Change sync_change(const std::vector<polozka>& book) {
    Change change;
    BookHash hash;
    hash.add(book.data(), book.size());
    change.book_hash = hash.value();
    Edit replaced;
    replaced.slot = 3;
    replaced.removed = 1;
    replaced.inserted = {entry(1003)};
    Edit deleted;
    deleted.slot = 150;
    deleted.removed = 2;
    Edit added;
    added.slot = static_cast<std::int32_t>(book.size());
    added.inserted = {entry(2001), entry(2002)};
    change.edits = {replaced, deleted, added};
    return change;
}

std::vector<Operation> operations() {
    const std::vector<polozka> book = book_of(200);
    std::vector<polozka> synced = with(book, 3, entry(1003));
    synced.erase(synced.begin() + 150, synced.begin() + 152);
    synced = plus(synced, {entry(2001), entry(2002)});
    return {
        {"append", book, [](Book& b) { return b.append(entry(500)); }, plus(book, {entry(500)})},
        {"append to no book",
         {},
         [](Book& b) { return b.append(entry(500)); },
         {polozka{}, entry(500)}},
        {"remove", book, [](Book& b) { return b.remove(7, entry(7)); }, without(book, 7)},
        {"remove the last", book, [](Book& b) { return b.remove(200, entry(200)); },
         without(book, 200)},
        {"replace", book, [](Book& b) { return b.replace(9, entry(9), entry(900)); },
         with(book, 9, entry(900))},
        {"a sync's change", book, [book](Book& b) { return b.apply(sync_change(book)); }, synced},
        {"an import's made records", book,
         [](Book& b) {
             return b.apply([](LockedBook& now, Change& change) {
                 Edit edit = appended(now, {});
                 edit.made_count = 70;
                 edit.made = [](std::int32_t i, polozka& pol) { pol = entry(3000 + i); };
                 change.edits.push_back(std::move(edit));
                 return BookError{};
             });
         },
         [&] {
             std::vector<polozka> more;
             for (int i = 0; i < 70; ++i) {
                 more.push_back(entry(3000 + i));
             }
             return plus(book, more);
         }()},
    };
}

class Rewrite : public ::testing::Test {
  protected:
    MemoryFiles files;

    void prepare(const Operation& op) {
        files = MemoryFiles();
        if (!op.before.empty()) {
            files.put(data_file_name, bytes_of(op.before), 0640);
            files.put(backup_file_name, bytes_of(op.before), 0644);
        }
    }

    // The files as every ending must leave them: the data file old or new in full, the backup
    // the same (unless a crash stopped its repair), no temporary file. Whether it is the new
    // content.
    bool whole(const Operation& op, bool crashed = false) {
        const std::string data = files.content(data_file_name);
        const bool is_new = data == bytes_of(op.after);
        EXPECT_TRUE(is_new || data == bytes_of(op.before)) << "neither old nor new";
        if (!crashed) {
            EXPECT_TRUE(files.content(backup_file_name) == data) << "the backup differs";
        }
        EXPECT_FALSE(files.exists(std::string(data_file_name) + ".tmp"));
        return is_new;
    }
};

TEST_F(Rewrite, each_operation_gives_its_new_content_and_the_backup_the_same) {
    for (const Operation& op : operations()) {
        SCOPED_TRACE(op.name);
        prepare(op);
        Book book(Origin{"test"}, files);
        ASSERT_TRUE(op.run(book).ok());
        EXPECT_TRUE(files.content(data_file_name) == bytes_of(op.after));
        EXPECT_TRUE(files.content(backup_file_name) == bytes_of(op.after));
        // The backup is never more open than the data file.
        EXPECT_EQ(files.mode(backup_file_name), op.before.empty() ? 0600u : 0640u);
        // Beside the two, the history, as private as the book.
        EXPECT_EQ(files.names(),
                  (std::vector<std::string>{backup_file_name, data_file_name, history_file_name}));
        EXPECT_EQ(files.mode(history_file_name), op.before.empty() ? 0600u : 0640u);
    }
}

// Each call of each kind that a clean run makes fails in turn (a write also cut short): the
// change is then not made and says why, except when only the folder's sync after the rename
// failed: the new content is in place, and the failure is said all the same.
TEST_F(Rewrite, each_call_failing_leaves_old_or_new_and_says_so) {
    for (const Operation& op : operations()) {
        prepare(op);
        {
            Book book(Origin{"test"}, files);
            ASSERT_TRUE(op.run(book).ok());
        }
        std::map<Call, int> made;
        for (const Call kind : all_calls) {
            made[kind] = files.calls(kind);
        }
        for (const Call kind : all_calls) {
            for (int nth = 1; nth <= made[kind]; ++nth) {
                for (const Fault fault : {Fault::fail, Fault::short_write}) {
                    if (fault == Fault::short_write && kind != Call::write) {
                        continue;
                    }
                    SCOPED_TRACE(std::string(op.name) + ": " + call_name(kind) + " " +
                                 std::to_string(nth) + (fault == Fault::fail ? "" : " cut short"));
                    prepare(op);
                    files.inject(kind, nth, fault);
                    Book book(Origin{"test"}, files);
                    const BookError e = op.run(book);
                    const bool is_new = whole(op);
                    if (!is_new) {
                        EXPECT_FALSE(e.ok()) << "a change that did not happen said it did";
                    } else if (!e.ok()) {
                        EXPECT_EQ(kind, Call::sync);
                        EXPECT_EQ(e.file.step, platform::FileStep::sync);
                        EXPECT_EQ(e.path, data_file_name);  // the folder's, after the rename
                    }
                    if (!e.ok()) {
                        EXPECT_EQ(e.kind, BookError::Kind::file);
                        EXPECT_EQ(e.file.reason, "Input/output error");
                    }
                }
            }
        }
        // The sweep found the calls a rewrite is made of, or it proves little.
        for (const Call kind : {Call::open, Call::read, Call::write, Call::size, Call::sync,
                                Call::cut, Call::mode, Call::rename}) {
            EXPECT_GT(made[kind], 0) << op.name << ": " << call_name(kind);
        }
    }
}

// Stopped at each call as if the machine went down: after the restart the data file is old or
// new in full, and the next change goes through.
TEST_F(Rewrite, a_crash_at_each_call_leaves_old_or_new_and_the_next_change_works) {
    for (const Operation& op : operations()) {
        prepare(op);
        {
            Book book(Origin{"test"}, files);
            ASSERT_TRUE(op.run(book).ok());
        }
        std::map<Call, int> made;
        for (const Call kind : all_calls) {
            made[kind] = files.calls(kind);
        }
        for (const Call kind : all_calls) {
            for (int nth = 1; nth <= made[kind]; ++nth) {
                SCOPED_TRACE(std::string(op.name) + ": crash at " + call_name(kind) + " " +
                             std::to_string(nth));
                prepare(op);
                files.inject(kind, nth, Fault::crash);
                Book book(Origin{"test"}, files);
                EXPECT_THROW(op.run(book), Crashed);
                files.reboot();
                const bool is_new = whole(op, true);
                std::vector<polozka> now = is_new ? op.after : op.before;
                ASSERT_TRUE(book.append(entry(9999)).ok());
                if (now.empty()) {
                    now.push_back(polozka{});
                }
                EXPECT_TRUE(files.content(data_file_name) == bytes_of(plus(now, {entry(9999)})));
            }
        }
    }
}

TEST_F(Rewrite, a_change_is_refused_on_a_book_that_is_no_longer_the_one_it_was_made_for) {
    const std::vector<polozka> book = book_of(20);
    const std::string before = bytes_of(book);
    struct Case {
        const char* name;
        std::function<BookError(Book&)> run;
        BookError::Kind kind;
    };
    const std::vector<Case> cases = {
        {"remove of an entry that changed", [](Book& b) { return b.remove(3, entry(4)); },
         BookError::Kind::entry_changed},
        {"replace of an entry that changed",
         [](Book& b) { return b.replace(3, entry(4), entry(5)); }, BookError::Kind::entry_changed},
        {"remove of a slot the book no longer has", [](Book& b) { return b.remove(21, entry(21)); },
         BookError::Kind::entry_changed},
        {"remove of the placeholder", [](Book& b) { return b.remove(0, polozka{}); },
         BookError::Kind::entry_changed},
        {"a sync's change on another book",
         [](Book& b) { return b.apply(sync_change(book_of(21))); }, BookError::Kind::book_changed},
        {"edits out of order",
         [](Book& b) {
             Change c;
             c.edits = {Edit{5, 1, {}, {}, 0, {}}, Edit{4, 1, {}, {}, 0, {}}};
             return b.apply(c);
         },
         BookError::Kind::book_changed},
        {"a refusal of the caller's",
         [](Book& b) {
             return b.apply([](LockedBook&, Change&) {
                 return BookError::about(BookError::Kind::refused, data_file_name);
             });
         },
         BookError::Kind::refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files = MemoryFiles();
        files.put(data_file_name, before);
        files.put(backup_file_name, before);
        Book b(Origin{"test"}, files);
        const BookError e = c.run(b);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.path, data_file_name);
        EXPECT_TRUE(files.content(data_file_name) == before);
        EXPECT_TRUE(files.content(backup_file_name) == before);
    }
}

TEST_F(Rewrite, a_full_book_takes_no_more_entries_but_may_still_shrink) {
    std::vector<polozka> book(max_slots);
    book[5] = entry(5);
    files.put(data_file_name, bytes_of(book));
    Book b(Origin{"test"}, files);
    const BookError full = b.append(entry(1));
    EXPECT_EQ(full.kind, BookError::Kind::full);
    EXPECT_EQ(full.count, max_slots);
    Change grow;
    grow.edits = {Edit{5, 1, {}, {entry(1), entry(2)}, 0, {}}};
    const BookError too_many = b.apply(grow);
    EXPECT_EQ(too_many.kind, BookError::Kind::too_many);
    EXPECT_EQ(too_many.count, max_slots + 1);
    EXPECT_TRUE(files.content(data_file_name) == bytes_of(book));
    // A book from elsewhere beyond the range loses an entry as any other.
    book.resize(max_slots + 10);
    files.put(data_file_name, bytes_of(book));
    ASSERT_TRUE(b.remove(5, entry(5)).ok());
    EXPECT_EQ(files.content(data_file_name).size(), (max_slots + 9) * record_size);
}

// The address book's typing buffer: the records a delete copies pass through it, so that it
// ends holding the last of them, whose bytes after a field's terminator the next entry typed
// keeps.
TEST_F(Rewrite, a_remove_leaves_the_last_record_copied_in_the_buffer_handed_in) {
    const std::vector<polozka> book = book_of(5);
    for (const auto& [slot, last] : {std::pair{2, 5}, std::pair{5, 4}, std::pair{1, 5}}) {
        files = MemoryFiles();
        files.put(data_file_name, bytes_of(book));
        polozka buffer = entry(77);
        ASSERT_TRUE(Book(Origin{"test"}, files).remove(slot, entry(slot), &buffer).ok());
        EXPECT_EQ(std::memcmp(&buffer, &book[static_cast<std::size_t>(last)], record_size), 0)
            << "delete of " << slot;
    }
}

TEST(BookReading, a_walk_reads_slots_and_tells_a_file_that_shrank) {
    MemoryFiles files;
    const std::vector<polozka> book = book_of(3);
    files.put(data_file_name, bytes_of(book) + "tail");
    SlotReader reader(files);
    ASSERT_TRUE(reader.open().ok());
    std::int32_t records = 0;
    ASSERT_TRUE(reader.count(records).ok());
    EXPECT_EQ(records, 4);
    polozka pol{};
    ASSERT_TRUE(reader.read(2, pol).ok());
    EXPECT_EQ(std::memcmp(&pol, &book[2], record_size), 0);
    const BookError past = reader.read(4, pol);
    EXPECT_EQ(past.kind, BookError::Kind::shrank);
    files.inject(Call::read, 1, Fault::fail);
    const BookError failed = reader.read(1, pol);
    EXPECT_EQ(failed.kind, BookError::Kind::file);
    EXPECT_EQ(failed.file.step, platform::FileStep::read);
}

TEST(BookReading, every_entry_is_read_and_a_failed_read_is_no_end_of_the_book) {
    MemoryFiles files;
    const std::vector<polozka> book = book_of(300);
    files.put(data_file_name, bytes_of(book));
    Book b(Origin{}, files);
    std::vector<std::int32_t> slots;
    std::int32_t sized = -1;
    ASSERT_TRUE(b.read_entries(
                     [&](std::int32_t slot, const polozka& pol) {
                         EXPECT_EQ(
                             std::memcmp(&pol, &book[static_cast<std::size_t>(slot)], record_size),
                             0);
                         slots.push_back(slot);
                         return true;
                     },
                     [&](std::int32_t entries) { sized = entries; })
                    .ok());
    EXPECT_EQ(sized, 300);
    ASSERT_EQ(slots.size(), 300u);
    EXPECT_EQ(slots.front(), 1);
    for (const int nth : {1, 3, 5}) {  // the first read, one in the middle, the one at the end
        files.inject(Call::read, nth, Fault::fail);
        long seen = 0;
        const BookError e = b.read_entries([&](std::int32_t, const polozka&) {
            ++seen;
            return true;
        });
        EXPECT_EQ(e.kind, BookError::Kind::file) << nth;
        EXPECT_LT(seen, 300) << nth;
    }
    // No data file is an empty book.
    MemoryFiles none;
    EXPECT_TRUE(Book(Origin{}, none)
                    .read_entries([](std::int32_t, const polozka&) {
                        ADD_FAILURE();
                        return true;
                    })
                    .ok());
}

TEST(BookReading, the_backup_is_compared_slot_for_slot) {
    MemoryFiles files;
    std::vector<polozka> book = book_of(100);
    files.put(data_file_name, bytes_of(book));
    files.put(backup_file_name, bytes_of(book));
    Book b(Origin{}, files);
    BackupComparison found;
    ASSERT_TRUE(b.compare_backup(found).ok());
    EXPECT_EQ(found.first_difference, -1);
    book[70].mobil[100] = 'z';  // after a terminator: bytes count all the same
    files.put(backup_file_name, bytes_of(book));
    ASSERT_TRUE(b.compare_backup(found).ok());
    EXPECT_EQ(found.first_difference, 70);
    files.put(backup_file_name, bytes_of(book_of(99)));
    ASSERT_TRUE(b.compare_backup(found).ok());
    EXPECT_EQ(found.data_slots, 101);
    EXPECT_EQ(found.backup_slots, 100);
}

}  // namespace
