// The way from the book as it is to another book of its history: the records on the way
// reversed one after another, newest first, on a sequence of pieces of the book as it is now
// and of records from the journal. Memory grows with the changes reversed, not with the book.
#include "book/history_way.h"

#include <cstring>
#include <map>

std::vector<ChangeState> judge(const std::vector<HistoryLink>& links, std::uint64_t book_hash) {
    std::vector<ChangeState> states(links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        const std::uint64_t next = i + 1 < links.size() ? links[i + 1].before : book_hash;
        states[i] = next == links[i].after    ? ChangeState::done
                    : next == links[i].before ? ChangeState::not_done
                                              : ChangeState::unknown;
    }
    return states;
}

namespace {

// A run of the sequence: slots of the book as it is now, or records of the journal.
struct Piece {
    bool current = false;
    std::int32_t from = 0;  // current: the first slot
    std::int32_t count = 0;
    const polozka* records = nullptr;  // otherwise
};

// The book the way leads to, as pieces of the book as it is now and records of the journal.
class Sequence {
  public:
    explicit Sequence(std::int32_t slots) {
        if (slots > 0) {
            pieces_.push_back({true, 0, slots, nullptr});
        }
        length_ = slots;
    }
    std::int64_t length() const { return length_; }

    // Takes count records away at position at; expected is what they are, as the journal says.
    bool erase(std::int64_t at, std::int32_t count, const polozka* expected) {
        if (at < 0 || at + count > length_) {
            return false;
        }
        const std::size_t first = split(at);
        const std::size_t last = split(at + count);
        std::int32_t k = 0;
        for (std::size_t i = first; i < last; ++i) {
            const Piece& p = pieces_[i];
            for (std::int32_t j = 0; j < p.count; ++j, ++k) {
                if (p.current) {
                    expected_[p.from + j] = expected[k];
                }
            }
        }
        pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                      pieces_.begin() + static_cast<std::ptrdiff_t>(last));
        length_ -= count;
        return true;
    }

    void insert(std::int64_t at, const polozka* records, std::int32_t count) {
        if (count == 0) {
            return;
        }
        const std::size_t i = split(at);
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i),
                       Piece{false, 0, count, records});
        length_ += count;
    }

    // The change that makes this sequence of the book as it is now (slots records): its edits
    // in slot order, each removed record checked against what the journal says it is.
    Change change(std::int32_t slots) const {
        Change change;
        Edit edit;
        std::int32_t next = 0;  // the next slot of the book as it is now
        const auto close = [&](std::int32_t upto) {
            edit.slot = next;
            edit.removed = upto - next;
            for (std::int32_t s = next; s < upto; ++s) {
                const auto it = expected_.find(s);
                if (it == expected_.end()) {
                    edit.expected.clear();
                    break;
                }
                edit.expected.push_back(it->second);
            }
            if (edit.removed > 0 || !edit.inserted.empty()) {
                change.edits.push_back(std::move(edit));
            }
            edit = Edit{};
        };
        for (const Piece& p : pieces_) {
            if (p.current) {
                close(p.from);
                next = p.from + p.count;
            } else {
                edit.inserted.insert(edit.inserted.end(), p.records, p.records + p.count);
            }
        }
        close(slots);
        return change;
    }

  private:
    // The index of the piece that starts at position at, a piece split there if need be.
    std::size_t split(std::int64_t at) {
        std::int64_t start = 0;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            Piece& p = pieces_[i];
            if (start == at) {
                return i;
            }
            if (at < start + p.count) {
                const auto into = static_cast<std::int32_t>(at - start);
                Piece rest = p;
                rest.count = p.count - into;
                if (p.current) {
                    rest.from = p.from + into;
                } else {
                    rest.records = p.records + into;
                }
                p.count = into;
                pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
                return i + 1;
            }
            start += p.count;
        }
        return pieces_.size();
    }

    std::vector<Piece> pieces_;
    std::int64_t length_ = 0;
    std::map<std::int32_t, polozka> expected_;  // a slot of the book now, and what it holds
};

// The change without what it would take away and put back the same: records at the start and
// at the end of an edit that are what they replace.
void trim(Change& change) {
    std::vector<Edit> kept;
    for (Edit& e : change.edits) {
        if (!e.expected.empty()) {
            std::size_t front = 0;
            while (front < e.expected.size() && front < e.inserted.size() &&
                   std::memcmp(&e.expected[front], &e.inserted[front], record_size) == 0) {
                ++front;
            }
            std::size_t back = 0;
            while (back < e.expected.size() - front && back < e.inserted.size() - front &&
                   std::memcmp(&e.expected[e.expected.size() - 1 - back],
                               &e.inserted[e.inserted.size() - 1 - back], record_size) == 0) {
                ++back;
            }
            e.slot += static_cast<std::int32_t>(front);
            e.removed -= static_cast<std::int32_t>(front + back);
            e.expected = {e.expected.begin() + static_cast<std::ptrdiff_t>(front),
                          e.expected.end() - static_cast<std::ptrdiff_t>(back)};
            e.inserted = {e.inserted.begin() + static_cast<std::ptrdiff_t>(front),
                          e.inserted.end() - static_cast<std::ptrdiff_t>(back)};
        }
        if (e.removed > 0 || !e.inserted.empty()) {
            kept.push_back(std::move(e));
        }
    }
    change.edits = std::move(kept);
}

// Reverses one change on the sequence, which is the book as it was after it. False when the
// record does not fit the sequence (the book was not the one it was made on).
bool reverse(Sequence& s, const HistoryRecord& r, bool strict) {
    if (strict && s.length() != r.slots_after) {
        return false;
    }
    std::vector<std::int64_t> at(r.edits.size());
    std::int64_t shift = 0;
    for (std::size_t i = 0; i < r.edits.size(); ++i) {
        const HistoryEdit& e = r.edits[i];
        at[i] = e.slot + shift;
        shift += static_cast<std::int64_t>(e.inserted.size()) -
                 static_cast<std::int64_t>(e.removed.size());
    }
    for (std::size_t i = r.edits.size(); i-- > 0;) {
        const HistoryEdit& e = r.edits[i];
        if (!s.erase(at[i], static_cast<std::int32_t>(e.inserted.size()), e.inserted.data())) {
            return false;
        }
        s.insert(at[i], e.removed.data(), static_cast<std::int32_t>(e.removed.size()));
    }
    return !strict || s.length() == r.slots_before;
}

// The journal as the way needs it: every record's head (its edits dropped), and each record's
// state; the records from first on read again whole.
struct Journal {
    std::vector<HistoryRecord> heads;
    std::vector<ChangeState> states;
};

BookError read_heads(Book& book, std::uint64_t book_hash, Journal& j) {
    bool torn = false;
    std::vector<HistoryLink> links;
    BookError e = book.read_history(
        [&](const HistoryRecord& r) {
            HistoryRecord head = r;
            head.edits.clear();
            links.push_back({r.number, r.before, r.after});
            j.heads.push_back(std::move(head));
            return true;
        },
        torn);
    j.states = judge(links, book_hash);
    return e;
}

// The way to the book before (undo) or after (restore) the record at index target: every
// record after it, and for an undo the record itself, reversed newest first.
BookError way_to(Book& book, const Journal& j, std::size_t target, bool before,
                 std::uint64_t book_hash, std::int32_t slots, bool force, Way& way) {
    for (std::size_t i = target; i < j.heads.size(); ++i) {
        if (j.states[i] == ChangeState::unknown && !force) {
            way.problem = WayProblem::gap;
            way.gap_after = j.heads[i].number;
            return {};
        }
    }
    std::vector<HistoryRecord> records;  // from the first to reverse on, oldest first
    const std::size_t first = before ? target : target + 1;
    std::size_t index = 0;
    bool torn = false;
    BookError e = book.read_history(
        [&](const HistoryRecord& r) {
            if (index >= first && index < j.heads.size() &&
                j.states[index] != ChangeState::not_done) {
                records.push_back(r);
            }
            ++index;
            return true;
        },
        torn);
    if (!e.ok()) {
        return e;
    }
    Sequence s(slots);
    for (std::size_t i = records.size(); i-- > 0;) {
        if (!reverse(s, records[i], !force)) {
            way.problem = WayProblem::gap;
            way.gap_after = records[i].number;
            return {};
        }
    }
    way.change = s.change(slots);
    trim(way.change);
    if (!force) {
        way.change.book_hash = book_hash;
    }
    way.target = j.heads[target].number;
    way.target_record = j.heads[target];
    if (way.change.edits.empty()) {
        way.problem = WayProblem::same_book;
    }
    return {};
}

}  // namespace

BookError plan_undo(Book& book, std::uint64_t book_hash, std::int32_t slots, bool force, Way& way) {
    way = Way{};
    Journal j;
    if (BookError e = read_heads(book, book_hash, j); !e.ok()) {
        return e;
    }
    // The newest change that happened; an undo right after an undo goes one further back.
    std::size_t newest = j.heads.size();
    while (newest > 0 && j.states[newest - 1] == ChangeState::not_done) {
        --newest;
    }
    if (newest == 0) {
        way.problem = WayProblem::no_history;
        return {};
    }
    std::size_t target = newest - 1;
    const HistoryRecord& r = j.heads[target];
    if (r.kind == ChangeKind::undo) {
        std::size_t older = target;
        while (older > 0 && (j.heads[older - 1].number >= r.of ||
                             j.states[older - 1] == ChangeState::not_done)) {
            --older;
        }
        if (older == 0) {
            way.problem = WayProblem::nothing_older;
            return {};
        }
        target = older - 1;
    }
    if (j.heads[target].kind == ChangeKind::cleared) {
        way.problem = WayProblem::nothing_older;
        return {};
    }
    way.change.kind = ChangeKind::undo;
    BookError e = way_to(book, j, target, true, book_hash, slots, force, way);
    way.change.kind = ChangeKind::undo;
    way.change.of = way.target;
    return e;
}

BookError plan_restore(Book& book, std::uint64_t number, std::uint64_t book_hash,
                       std::int32_t slots, bool force, Way& way) {
    way = Way{};
    Journal j;
    if (BookError e = read_heads(book, book_hash, j); !e.ok()) {
        return e;
    }
    std::size_t target = 0;
    while (target < j.heads.size() && j.heads[target].number != number) {
        ++target;
    }
    if (target == j.heads.size()) {
        way.problem = j.heads.empty() ? WayProblem::no_history : WayProblem::no_such_change;
        return {};
    }
    if (j.states[target] == ChangeState::not_done) {
        way.problem = WayProblem::never_made;
        way.target = number;
        return {};
    }
    BookError e = way_to(book, j, target, false, book_hash, slots, force, way);
    way.change.kind = ChangeKind::restore;
    way.change.of = number;
    return e;
}
