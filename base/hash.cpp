#include "base/hash.h"

#include <cstring>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

// Eight bytes as a number, the first byte lowest, whatever the machine's byte order.
std::uint64_t little_endian(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

}  // namespace

std::uint64_t bytes_hash(std::string_view bytes) {
    // FNV-1a, then a final mix; byte order does not matter.
    std::uint64_t h = 0xCBF29CE484222325ULL;
    for (const char ch : bytes) {
        h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001B3ULL;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return h;
}

std::uint64_t texts_hash(std::span<const std::string_view> texts) {
    // Eight bytes at a time. Each text ends with its length, so that no text runs into the next.
    std::uint64_t h = 0x9E3779B97F4A7C15ULL;
    const auto mix = [&h](std::uint64_t word) {
        h = (h ^ word) * 0xBF58476D1CE4E5B9ULL;
        h ^= h >> 31;
    };
    for (const std::string_view text : texts) {
        std::size_t at = 0;
        for (; at + 8 <= text.size(); at += 8) {
            mix(little_endian(text.data() + at));
        }
        std::uint64_t tail = text.size();
        for (std::size_t k = 0; at + k < text.size(); ++k) {
            tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(text[at + k]))
                    << (8 * (k + 1));
        }
        mix(tail);
    }
    h ^= h >> 29;
    return h;
}

struct StreamHash::State {
    XXH3_state_t xxh;
};

StreamHash::StreamHash() : state_(std::make_unique<State>()) {
    XXH3_64bits_reset(&state_->xxh);
}

StreamHash::~StreamHash() = default;

void StreamHash::add(const void* bytes, std::size_t size) {
    XXH3_64bits_update(&state_->xxh, bytes, size);
}

std::uint64_t StreamHash::value() const {
    return XXH3_64bits_digest(&state_->xxh);
}
