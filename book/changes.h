// The changes of one entry that both programs make, each a rewrite of the data file through the
// backup (book/data_file.h): under the rewrite's lock each looks at the file as it is then, so
// that two windows on the same folder never lose or corrupt an entry. Each failure is reported
// through show_message (mid_line: the cursor is not at a line's start) and leaves the data file
// as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "book/data_file.h"

// Appends pol to the data file as it is now (a missing or empty one gets the placeholder slot 0
// first). Refused, with a message, when the file already holds 32,767 slots. slot, when given,
// receives the new entry's slot. True when the entry is saved.
bool append_entry(bool mid_line, const polozka& pol, std::int32_t* slot = nullptr);

// The same when accept, which sees the data file as it is under the lock (f1's stream is null
// when there is none), agrees; a refusal writes nothing, and accept says why if it should be said.
bool append_entry_if(bool mid_line, const polozka& pol,
                     const std::function<bool(named_file& f1, std::int32_t records)>& accept,
                     std::int32_t* slot = nullptr);

// Removes slot position from the data file as it is now, provided it still holds shown
// (byte for byte); otherwise nothing is deleted and the user is told. Every copied slot passes
// through cur_pol. True when the entry is deleted.
bool delete_slot(bool mid_line, std::int32_t position, const polozka& shown);

// Puts replacement in slot position, which keeps its number, provided the slot still holds
// shown (byte for byte); otherwise nothing is changed and the user is told. True when the new
// entry is in place.
bool replace_slot(bool mid_line, std::int32_t position, const polozka& shown,
                  const polozka& replacement);

// One change of many in a single rewrite: the slot's entry replaced, or deleted (replacement
// null). Slots as the file has them before the rewrite.
struct SlotChange {
    std::int32_t slot;
    const polozka* replacement;
};

// Every change of a sync in one rewrite: the slots changed or deleted as changes say (sorted by
// slot, each slot once), then appended added at the end. accept sees the data file as it is
// under the lock first (its stream is put back at the start afterwards) and may refuse, writing
// nothing; so may a change whose slot the file no longer has. True when the new content is in
// place.
bool rewrite_entries(bool mid_line,
                     const std::function<bool(named_file& f1, std::int32_t records)>& accept,
                     const std::vector<SlotChange>& changes, const std::vector<polozka>& added);
