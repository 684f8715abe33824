// Inside the book layer: a record of the history as bytes. Little-endian numbers throughout:
//
//   "AHIS"  u8 version (1)  u8 kind  u16 0  u32 length of the whole record
//   u64 number  i64 time  u64 of  u64 before  u64 after  i32 slots before  i32 slots after
//   u16 length of the origin, its UTF-8 bytes
//   u32 edits; each: i32 slot, i32 removed, i32 inserted, then the removed records and the
//   inserted ones, 323 bytes each
//   trailer: u64 checksum (XXH3 of every byte before it), u32 length, "SIHA"
//
// The trailer lets the newest record be found from the file's end; the checksum tells a record
// that a crash cut short, or that a disk damaged, from a sound one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "book/history.h"

namespace history_format {

inline constexpr std::size_t head_size = 12;     // magic, version, kind, length
inline constexpr std::size_t trailer_size = 16;  // checksum, length, magic
inline constexpr std::uint32_t most_length = 1u << 30;

// A record's edit as it is written: its removed records at hand, its inserted ones made one at
// a time, so that a large import is written without being held as records.
struct EditSource {
    std::int32_t slot = 0;
    const polozka* removed = nullptr;
    std::int32_t removed_count = 0;
    std::int32_t inserted_count = 0;
    std::function<void(std::int32_t i, polozka& record)> inserted;
};

// The record's length in bytes.
std::uint64_t length_of(const HistoryRecord& head, const std::vector<EditSource>& edits);

// Writes the record (head's edits left aside: edits are those written) in pieces through out.
void write_record(const HistoryRecord& head, const std::vector<EditSource>& edits,
                  const std::function<void(const void* bytes, std::size_t size)>& out);

// The whole record as bytes.
std::string encode(const HistoryRecord& record);

// The length a record's first head_size bytes give; 0 when they start no record.
std::uint32_t length_in_head(std::string_view head);
// The length a record's last trailer_size bytes give; 0 when they end no record.
std::uint32_t length_in_trailer(std::string_view trailer);

// The number and the time from a record's first head_size + 16 bytes.
void number_and_time(std::string_view head, std::uint64_t& number, std::int64_t& time);

// Reads one whole record; false when the bytes are not one sound record.
bool decode(std::string_view bytes, HistoryRecord& record);

}  // namespace history_format
