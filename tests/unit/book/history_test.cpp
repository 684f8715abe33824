// The history of the book over the file layer in memory: every change recorded before the data
// file is replaced, so that whatever fails or crashes, the history describes the book as it is
// and an undo after it gives back a book that really was; undo and restore walk it both ways; a
// tail cut short never blocks a change; the bounds hold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "book/book.h"
#include "tests/unit/book/memory_files.h"

namespace {

polozka entry(int n) {
    polozka pol{};
    std::snprintf(pol.jmeno, sizeof pol.jmeno, "Jmeno%d", n);
    std::snprintf(pol.email, sizeof pol.email, "m%d@example.cz", n);
    pol.mobil[140] = static_cast<char>(n);  // bytes after a terminator count too
    return pol;
}

std::string bytes_of(const std::vector<polozka>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * record_size);
}

std::vector<polozka> book_of(int n) {
    std::vector<polozka> records(1);
    for (int i = 1; i <= n; ++i) {
        records.push_back(entry(i));
    }
    return records;
}

std::uint64_t hash_of(const std::string& bytes) {
    BookHash hash;
    hash.add(reinterpret_cast<const polozka*>(bytes.data()), bytes.size() / record_size);
    return hash.value();
}

struct History {
    std::vector<HistoryRecord> records;
    std::vector<ChangeState> states;
    bool torn = false;
};

History history_of(MemoryFiles& files) {
    History h;
    std::vector<HistoryLink> links;
    EXPECT_TRUE(Book(Origin{}, files)
                    .read_history(
                        [&](const HistoryRecord& r) {
                            h.records.push_back(r);
                            links.push_back({r.number, r.before, r.after});
                            return true;
                        },
                        h.torn)
                    .ok());
    h.states = judge(links, hash_of(files.content(data_file_name)));
    return h;
}

// Every record's book before or after is one the history can account for: each is done or was
// never made, none is a gap, and numbers rise.
void expect_consistent(MemoryFiles& files) {
    const History h = history_of(files);
    for (std::size_t i = 0; i < h.records.size(); ++i) {
        EXPECT_NE(h.states[i], ChangeState::unknown) << "change " << h.records[i].number;
        if (i > 0) {
            EXPECT_GT(h.records[i].number, h.records[i - 1].number);
        }
    }
}

// The change each sweep makes, on a book with a history of two changes: its book before, and
// the one it leaves.
struct Operation {
    const char* name;
    std::function<BookError(Book& book)> run;
    std::vector<polozka> after;
};

const std::vector<polozka> start = book_of(150);
// The book the history of the sweeps starts from, and the one before its second change.
const std::vector<polozka> before_start = [] {
    std::vector<polozka> b = start;
    b.erase(b.begin() + 40);
    return b;
}();
const std::vector<polozka> before_second = [] {
    std::vector<polozka> b = before_start;
    b.push_back(entry(9999));
    return b;
}();

std::vector<Operation> operations() {
    std::vector<polozka> removed = start;
    removed.erase(removed.begin() + 7);
    std::vector<polozka> replaced = start;
    replaced[9] = entry(900);
    std::vector<polozka> added = start;
    added.push_back(entry(500));
    std::vector<polozka> synced = start;
    synced[3] = entry(1003);
    synced.erase(synced.begin() + 100, synced.begin() + 102);
    synced.push_back(entry(2001));
    return {
        {"append", [](Book& b) { return b.append(entry(500)); }, added},
        {"remove", [](Book& b) { return b.remove(7, entry(7)); }, removed},
        {"replace", [](Book& b) { return b.replace(9, entry(9), entry(900)); }, replaced},
        {"a sync's change",
         [](Book& b) {
             Change c;
             c.book_hash = hash_of(bytes_of(start));
             c.edits = {Edit{3, 1, {}, {entry(1003)}, 0, {}}, Edit{100, 2, {}, {}, 0, {}},
                        Edit{151, 0, {}, {entry(2001)}, 0, {}}};
             return b.apply(c);
         },
         synced},
    };
}

class HistorySweep : public ::testing::Test {
  protected:
    MemoryFiles files;

    // The book of 150 entries, after a history of two changes: entry 40 added, at its place.
    void prepare() {
        files = MemoryFiles();
        files.put(data_file_name, bytes_of(before_start), 0640);
        Book book(Origin{"test"}, files);
        ASSERT_TRUE(book.append(entry(9999)).ok());
        Change c;
        c.edits = {Edit{40, 0, {}, {entry(40)}, 0, {}}, Edit{150, 1, {entry(9999)}, {}, 0, {}}};
        ASSERT_TRUE(book.apply(c).ok());
        ASSERT_TRUE(files.content(data_file_name) == bytes_of(start));
        files.clear_counts();
    }

    // After whatever happened: the book old or new, the history consistent with it, and an
    // undo gives the book that was before the newest change that happened.
    void check_after(const Operation& op) {
        const std::string data = files.content(data_file_name);
        const bool is_new = data == bytes_of(op.after);
        ASSERT_TRUE(is_new || data == bytes_of(start)) << "neither old nor new";
        expect_consistent(files);
        Way way;
        ASSERT_TRUE(Book(Origin{"undo"}, files).undo(false, way).ok());
        EXPECT_TRUE(files.content(data_file_name) == bytes_of(is_new ? start : before_second))
            << (is_new ? "the change not undone" : "the change before it not undone");
        expect_consistent(files);
    }

    std::map<Call, int> calls_of(const Operation& op) {
        prepare();
        Book book(Origin{"test"}, files);
        EXPECT_TRUE(op.run(book).ok());
        std::map<Call, int> made;
        for (const Call kind : all_calls) {
            made[kind] = files.calls(kind);
        }
        return made;
    }
};

TEST_F(HistorySweep, each_call_failing_leaves_a_history_that_describes_the_book) {
    for (const Operation& op : operations()) {
        const std::map<Call, int> made = calls_of(op);
        for (const Call kind : all_calls) {
            for (int nth = 1; nth <= made.at(kind); ++nth) {
                for (const Fault fault : {Fault::fail, Fault::short_write}) {
                    if (fault == Fault::short_write && kind != Call::write) {
                        continue;
                    }
                    SCOPED_TRACE(std::string(op.name) + ": " + call_name(kind) + " " +
                                 std::to_string(nth));
                    prepare();
                    files.inject(kind, nth, fault);
                    Book book(Origin{"test"}, files);
                    (void)op.run(book);
                    check_after(op);
                }
            }
        }
    }
}

TEST_F(HistorySweep, a_crash_at_each_call_leaves_a_history_that_describes_the_book) {
    for (const Operation& op : operations()) {
        const std::map<Call, int> made = calls_of(op);
        for (const Call kind : all_calls) {
            for (int nth = 1; nth <= made.at(kind); ++nth) {
                SCOPED_TRACE(std::string(op.name) + ": crash at " + call_name(kind) + " " +
                             std::to_string(nth));
                prepare();
                files.inject(kind, nth, Fault::crash);
                Book book(Origin{"test"}, files);
                EXPECT_THROW(op.run(book), Crashed);
                files.reboot();
                check_after(op);
            }
        }
    }
}

class HistoryTest : public ::testing::Test {
  protected:
    MemoryFiles files;
    Book book{Origin{"test"}, files};

    std::string now() const { return files.content(data_file_name); }
};

TEST_F(HistoryTest, a_change_is_recorded_with_what_it_removed_and_inserted) {
    files.put(data_file_name, bytes_of(book_of(3)));
    ASSERT_TRUE(book.replace(2, entry(2), entry(22)).ok());
    const History h = history_of(files);
    ASSERT_EQ(h.records.size(), 1u);
    const HistoryRecord& r = h.records[0];
    EXPECT_EQ(r.number, 1u);
    EXPECT_EQ(r.origin, "test");
    EXPECT_EQ(r.time, files.now());
    EXPECT_EQ(r.before, hash_of(bytes_of(book_of(3))));
    EXPECT_EQ(r.after, hash_of(now()));
    EXPECT_EQ(r.slots_before, 4);
    EXPECT_EQ(r.slots_after, 4);
    ASSERT_EQ(r.edits.size(), 1u);
    EXPECT_EQ(r.edits[0].slot, 2);
    ASSERT_EQ(r.edits[0].removed.size(), 1u);
    EXPECT_EQ(std::memcmp(&r.edits[0].removed[0], &book_of(3)[2], record_size), 0);
    ASSERT_EQ(r.edits[0].inserted.size(), 1u);
    EXPECT_EQ(std::memcmp(&r.edits[0].inserted[0], &book_of(22)[22], record_size), 0);
    EXPECT_EQ(h.states[0], ChangeState::done);
}

TEST_F(HistoryTest, undo_walks_back_one_change_at_a_time_and_restore_goes_either_way) {
    std::vector<std::string> books{now()};
    ASSERT_TRUE(book.append(entry(1)).ok());  // the first: the placeholder with it
    books.push_back(now());
    ASSERT_TRUE(book.append(entry(2)).ok());
    books.push_back(now());
    ASSERT_TRUE(book.replace(1, entry(1), entry(11)).ok());
    books.push_back(now());
    ASSERT_TRUE(book.remove(2, entry(2)).ok());
    books.push_back(now());
    // Four undos: each one change further back, to the empty book.
    for (int i = 4; i > 0; --i) {
        Way way;
        ASSERT_TRUE(book.undo(false, way).ok()) << i;
        EXPECT_EQ(way.target, static_cast<std::uint64_t>(i));
        EXPECT_TRUE(now() == books[static_cast<std::size_t>(i - 1)]) << "after undo of " << i;
    }
    Way way;
    EXPECT_EQ(book.undo(false, way).kind, BookError::Kind::refused);
    EXPECT_EQ(way.problem, WayProblem::nothing_older);
    // Restore goes forward to any change, and back.
    for (const std::uint64_t n : {3, 1, 4, 2}) {
        ASSERT_TRUE(book.restore(n, false, way).ok()) << n;
        EXPECT_TRUE(now() == books[n]) << "restore " << n;
    }
    // The undo of a restore goes back to the book before it.
    ASSERT_TRUE(book.undo(false, way).ok());
    EXPECT_TRUE(now() == books[4]);
    EXPECT_EQ(book.restore(4, false, way).kind, BookError::Kind::refused);
    EXPECT_EQ(way.problem, WayProblem::same_book);
    EXPECT_EQ(book.restore(99, false, way).kind, BookError::Kind::refused);
    EXPECT_EQ(way.problem, WayProblem::no_such_change);
    expect_consistent(files);
}

TEST_F(HistoryTest, a_tail_cut_short_is_passed_over_and_cut_at_the_next_change) {
    files.put(data_file_name, bytes_of(book_of(2)));
    ASSERT_TRUE(book.append(entry(3)).ok());
    const std::string sound = files.content(history_file_name);
    ASSERT_TRUE(book.append(entry(4)).ok());
    const std::string both = files.content(history_file_name);
    // The second record cut anywhere, or followed by bytes that are no record.
    for (const std::size_t cut : {sound.size() + 1, sound.size() + 20, both.size() - 1}) {
        SCOPED_TRACE(cut);
        files.put(history_file_name, both.substr(0, cut));
        files.put(data_file_name, bytes_of(book_of(3)));  // the second never made
        History h = history_of(files);
        EXPECT_TRUE(h.torn);
        ASSERT_EQ(h.records.size(), 1u);
        ASSERT_TRUE(book.append(entry(5)).ok());
        h = history_of(files);
        EXPECT_FALSE(h.torn);
        ASSERT_EQ(h.records.size(), 2u);
        EXPECT_EQ(h.records[1].number, 2u);
        expect_consistent(files);
    }
    files.put(history_file_name, both + "garbage that is no record");
    EXPECT_TRUE(history_of(files).torn);
    ASSERT_TRUE(book.append(entry(6)).ok());
    EXPECT_EQ(history_of(files).records.size(), 3u);
}

TEST_F(HistoryTest, a_record_damaged_in_the_middle_costs_only_itself) {
    files.put(data_file_name, bytes_of(book_of(2)));
    ASSERT_TRUE(book.append(entry(3)).ok());
    const std::size_t first = files.content(history_file_name).size();
    ASSERT_TRUE(book.append(entry(4)).ok());
    ASSERT_TRUE(book.append(entry(5)).ok());
    std::string journal = files.content(history_file_name);
    journal[first + 100] ^= 1;  // a bit of the second record flipped
    files.put(history_file_name, journal);
    History h = history_of(files);
    EXPECT_TRUE(h.torn);
    ASSERT_EQ(h.records.size(), 2u);
    EXPECT_EQ(h.records[0].number, 1u);
    EXPECT_EQ(h.records[1].number, 3u);
    EXPECT_EQ(h.states[0], ChangeState::unknown);  // what came between is not known
    // The changes after it go on and are undone; across it only with force.
    ASSERT_TRUE(book.append(entry(6)).ok());
    EXPECT_EQ(history_of(files).records.back().number, 4u);
    Way way;
    ASSERT_TRUE(book.undo(false, way).ok());
    ASSERT_TRUE(book.undo(false, way).ok());
    EXPECT_TRUE(now() == bytes_of(book_of(4)));
    EXPECT_EQ(book.undo(false, way).kind, BookError::Kind::refused);
    EXPECT_EQ(way.problem, WayProblem::gap);
}

TEST_F(HistoryTest, a_change_announced_and_never_made_is_told_and_skipped_by_undo) {
    files.put(data_file_name, bytes_of(book_of(2)));
    ASSERT_TRUE(book.append(entry(3)).ok());
    const std::string with_three = now();
    files.inject(Call::rename, 1, Fault::fail);  // the record is there, the book unchanged
    EXPECT_FALSE(book.append(entry(4)).ok());
    History h = history_of(files);
    ASSERT_EQ(h.states.size(), 2u);
    EXPECT_EQ(h.states[1], ChangeState::not_done);
    Way way;
    ASSERT_TRUE(book.undo(false, way).ok());
    EXPECT_EQ(way.target, 1u);
    EXPECT_TRUE(now() == bytes_of(book_of(2)));
    EXPECT_EQ(book.restore(2, false, way).kind, BookError::Kind::refused);
    EXPECT_EQ(way.problem, WayProblem::never_made);
    ASSERT_TRUE(book.restore(1, false, way).ok());
    EXPECT_TRUE(now() == with_three);
}

TEST_F(HistoryTest, a_book_changed_from_outside_is_a_gap_undone_across_only_with_force) {
    files.put(data_file_name, bytes_of(book_of(5)));
    ASSERT_TRUE(book.remove(2, entry(2)).ok());
    ASSERT_TRUE(book.replace(4, entry(5), entry(55)).ok());
    // An old copy of the book put over it: told as a gap, and the history goes on from it.
    files.put(data_file_name, bytes_of(book_of(5)));
    EXPECT_EQ(history_of(files).states.back(), ChangeState::unknown);
    Way way;
    EXPECT_EQ(book.undo(false, way).kind, BookError::Kind::refused);
    EXPECT_EQ(way.problem, WayProblem::gap);
    EXPECT_EQ(way.gap_after, 2u);
    ASSERT_TRUE(book.append(entry(6)).ok());
    ASSERT_TRUE(book.undo(false, way).ok());  // a change after the gap is undone as any other
    EXPECT_TRUE(now() == bytes_of(book_of(5)));
    EXPECT_EQ(book.undo(false, way).kind, BookError::Kind::refused);
    EXPECT_EQ(way.problem, WayProblem::gap);
    // Forced, the change before the gap is reversed on the book as found, each record it takes
    // away checked: slot 4 of this book is not the entry change 2 put there.
    EXPECT_EQ(book.undo(true, way).kind, BookError::Kind::entry_changed);
    EXPECT_TRUE(now() == bytes_of(book_of(5)));
    // Where the book was changed elsewhere, the forced undo goes through.
    files = MemoryFiles();
    files.put(data_file_name, bytes_of(book_of(5)));
    ASSERT_TRUE(book.replace(4, entry(4), entry(44)).ok());
    std::vector<polozka> changed = book_of(5);
    changed[4] = entry(44);
    changed[1] = entry(111);
    files.put(data_file_name, bytes_of(changed));
    EXPECT_EQ(book.undo(false, way).kind, BookError::Kind::refused);
    EXPECT_EQ(way.problem, WayProblem::gap);
    ASSERT_TRUE(book.undo(true, way).ok());
    changed[4] = entry(4);
    EXPECT_TRUE(now() == bytes_of(changed));
}

TEST_F(HistoryTest, the_history_keeps_the_newest_hundred_and_the_last_thirty_days) {
    files.put(data_file_name, bytes_of(book_of(1)));
    const std::int64_t day = 24 * 60 * 60;
    const std::int64_t t0 = files.now();
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(book.append(entry(100 + i)).ok());
    }
    files.set_now(t0 + 40 * day);
    for (int i = 0; i < 150; ++i) {
        ASSERT_TRUE(book.append(entry(300 + i)).ok());
        const History h = history_of(files);
        const std::uint64_t newest = h.records.back().number;
        const std::uint64_t front = h.records.front().number;
        for (std::size_t k = 0; k < h.records.size(); ++k) {
            ASSERT_EQ(h.records[k].number, front + k);  // none gone from the middle
        }
        // What either bound keeps is there (the newest 100; the changes of the last 30 days,
        // 151 on), and at most a hundred changes more.
        const std::uint64_t oldest_kept = std::min<std::uint64_t>(newest - 99, 151);
        EXPECT_LE(front, oldest_kept) << newest;
        EXPECT_LE(oldest_kept - front, 100u) << newest;
        if (newest == 200) {  // the prune at the 200th: the old ones beyond the newest 100 go
            EXPECT_EQ(front, 101u);
        }
    }
    const History h = history_of(files);
    EXPECT_EQ(h.records.front().number, 151u);  // older than 30 days and not among the 100
    EXPECT_EQ(h.records.back().number, 300u);
    expect_consistent(files);
}

TEST_F(HistoryTest, clearing_leaves_the_mark_alone_and_numbers_go_on) {
    files.put(data_file_name, bytes_of(book_of(2)), 0640);
    ASSERT_TRUE(book.remove(1, entry(1)).ok());
    ASSERT_TRUE(book.clear_history().ok());
    History h = history_of(files);
    ASSERT_EQ(h.records.size(), 1u);
    EXPECT_EQ(h.records[0].kind, ChangeKind::cleared);
    EXPECT_EQ(h.records[0].number, 2u);
    EXPECT_TRUE(h.records[0].edits.empty());
    EXPECT_EQ(files.content(history_file_name).find("Jmeno1"), std::string::npos);
    EXPECT_EQ(files.mode(history_file_name), 0640u);
    Way way;
    EXPECT_EQ(book.undo(false, way).kind, BookError::Kind::refused);
    EXPECT_EQ(way.problem, WayProblem::nothing_older);
    ASSERT_TRUE(book.append(entry(7)).ok());
    h = history_of(files);
    EXPECT_EQ(h.records.back().number, 3u);
    expect_consistent(files);
}

}  // namespace
