// Inside the book layer: whole records of an open file, read and copied many to a call.
#pragma once

#include <climits>
#include <cstdint>

#include "book/book.h"

namespace book_records {

// Records a read or a copy moves per call: a call per record would cost more than the copy.
inline constexpr std::int32_t per_call = 64;

// The number of whole records in f (a file beyond the 32-bit range counts as its largest).
BookError count(platform::File& f, std::int32_t& records);

BookError seek_slot(platform::File& f, std::int32_t slot);

// Reads f from its start: each(slot, record) for every slot from first on until it returns
// false. hash, when given, takes every record read, slot 0 among them.
BookError read_loop(platform::File& f, std::int32_t first, const EachEntry& each,
                    BookHash* hash = nullptr);

// The failure of a copy from source to destination that moved copied of wanted records: a read
// or a write that failed, or a source that has shrunk.
BookError short_copy(platform::File& source, platform::File& destination, std::int64_t copied,
                     std::int64_t wanted);

// Copies whole records from source's position to destination, at most limit of them; the
// number copied. last, when given, holds the last record copied. seen, when given, is shown
// every record copied, in order.
std::int32_t copy(platform::File& source, platform::File& destination,
                  std::int32_t limit = INT32_MAX, polozka* last = nullptr,
                  const std::function<void(const polozka* records, std::size_t n)>& seen = {});

}  // namespace book_records
