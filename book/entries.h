// The data file read from start to end: every entry in slot order,
// without holding more than a few records at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "book/data_file.h"

// Calls each(slot, record) for every entry (slot 1 onwards, all of them, beyond the 16-bit
// range too) until it returns false. A missing data file is an empty book. False, with the
// failure told, when the file cannot be opened or read.
bool for_each_entry(const std::function<bool(std::int32_t slot, const polozka& pol)>& each);
// The same, calling sized(n) first with the number of entries the file holds then (0 when
// there is no file), so that what the walk fills can take that size at once.
bool for_each_entry(const std::function<void(std::int32_t entries)>& sized,
                    const std::function<bool(std::int32_t slot, const polozka& pol)>& each);

// Reads the entries from the stream of an open data file, from its start.
bool for_each_entry_in(named_file& f,
                       const std::function<bool(std::int32_t slot, const polozka& pol)>& each);
