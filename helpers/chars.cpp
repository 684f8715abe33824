#include "helpers/helpers.h"

std::uint8_t to_upper(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<std::uint8_t>(c - 32);
    }
    return c;
}

bool equal(std::int32_t a, std::int32_t b) {
    return a == b;
}

bool in_range(std::int32_t x, std::int32_t lo, std::int32_t hi) {
    return lo <= x && x <= hi;
}
