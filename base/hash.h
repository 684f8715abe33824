// Hashes of bytes and of texts, the same on every machine (they are kept in files).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// A hash of bytes.
std::uint64_t bytes_hash(std::string_view bytes);

// A hash of a sequence of texts, the same for sequences of the same texts: each text ends with
// its length, so that no text runs into the next.
std::uint64_t texts_hash(std::span<const std::string_view> texts);
