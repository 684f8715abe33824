// Hashes of bytes and of texts, the same on every machine (they are kept in files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

// A hash of bytes.
std::uint64_t bytes_hash(std::string_view bytes);

// A hash of a sequence of texts, the same for sequences of the same texts: each text ends with
// its length, so that no text runs into the next.
std::uint64_t texts_hash(std::span<const std::string_view> texts);

// A hash of bytes given in pieces, the same for the same bytes however they are cut, on every
// machine: the fingerprint of a whole book (XXH3, 64 bits), cheap beside reading it.
class StreamHash {
  public:
    StreamHash();
    ~StreamHash();
    StreamHash(const StreamHash&) = delete;
    StreamHash& operator=(const StreamHash&) = delete;

    void add(const void* bytes, std::size_t size);
    std::uint64_t value() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};
