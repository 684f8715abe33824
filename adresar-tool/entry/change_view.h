// How the tool shows a change of the book to a person: in one line ("+1 −0 ~2" and the names),
// or entry by entry and field by field, as edit shows a change.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/change.h"
#include "book/history.h"

// What a record's origin says, for a person: the address book's menu, or the tool's command.
std::string origin_text(const HistoryRecord& record);

// The record's time, local: "2024-05-01 14:03".
std::string when_text(std::int64_t time);

// The edits of a change to the book as it is (removed records those expected).
std::vector<HistoryEdit> edits_of(const Change& change);

// "+1 −0 ~2" and the names of the entries, at most a few of them.
std::string summary_of(const std::vector<HistoryEdit>& edits);

// Each entry the edits add, take away or change, a line each (and a line a changed field):
// added says "+" entries as what, removed "−" as what, changed "~" as what.
struct ChangeWords {
    const char* added;
    const char* removed;
    const char* changed;
};
std::string lines_of(const std::vector<HistoryEdit>& edits, const ChangeWords& words);
