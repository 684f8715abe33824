// Inside the book layer: the history's file, read record by record and appended to under the
// rewrite's lock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "book/error.h"
#include "book/history.h"
#include "book/history_format.h"
#include "platform/file_layer.h"

// Reads the journal's records from its start, one at a time: sound records until the end, or
// until bytes that are no sound record (a tail a crash cut short, or damage).
class HistoryReader {
  public:
    explicit HistoryReader(platform::File& file) : file_(file) {}

    // The next sound record into record (got true); got false at the end or at bytes that are
    // no record. An error when the file cannot be read.
    BookError next(HistoryRecord& record, bool& got);
    // Where the last sound record read ends.
    std::int64_t sound_end() const { return sound_end_; }
    // Whether bytes that are no record were found after it.
    bool torn() const { return torn_; }

  private:
    platform::File& file_;
    std::int64_t at_ = 0;
    std::int64_t sound_end_ = 0;
    bool started_ = false;
    bool torn_ = false;
    std::int64_t size_ = -1;
};

// Every sound record of an open journal in file order, until each returns false. Past bytes that
// are no record (damage, or a tail a crash cut short), the records after them are found from the
// file's end, each trailer leading to the record before it, so that damage in the middle costs
// only what it hit. damaged tells whether such bytes were found.
BookError each_record(platform::File& file, const std::function<bool(const HistoryRecord&)>& each,
                      bool& damaged);

// The newest sound record of an open journal and where it ends: read from the file's end, and
// when that is no sound record (a tail cut short), by reading every record from the start.
BookError newest_record(platform::File& file, HistoryRecord& newest, bool& found,
                        std::int64_t& sound_end, std::int64_t& size);

// The record of a change, appended to the journal (made, with the data file's permission bits,
// when missing) after its newest sound record, and synced; number receives its number. A tail
// that is no record is cut off first. On a failure the journal is put back as it was, as far as
// that goes.
BookError append_history(platform::Files& files, HistoryRecord& head,
                         const std::vector<history_format::EditSource>& edits);

// Rewrites the journal without the changes beyond the bounds (see book/history.h) when there
// are any. Errors are no change's: the journal is pruned at a later change.
void prune_history(platform::Files& files, std::int64_t now);
