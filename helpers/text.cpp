// Text building: every result is a fresh buffer of text_size bytes written with snprintf, so an
// overlong result is cut at text_size - 1 characters and always terminated.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "helpers/helpers.h"

namespace {

constexpr std::int32_t longest = static_cast<std::int32_t>(text_size) - 1;

// The exact decimal expansion of any double has at most 1074 decimals; past them printf writes
// only zeros and rounds nothing, so a longer decimals count changes nothing in the first
// `longest` characters.
constexpr std::int32_t most_decimals = 1100;

std::unique_ptr<char[]> new_text() {
    auto text = std::make_unique<char[]>(text_size);
    text[0] = '\0';
    return text;
}

// A printf result into text; a failure leaves the empty text.
void keep(char* text, int written) {
    if (written < 0) {
        text[0] = '\0';
    }
}

// The conversion "%" width ["." decimals] letter. A width of 0 is left out (it adds nothing, and
// a 0 there would read as the zero-padding flag); a negative decimals count is left out, as
// printf itself takes a negative precision.
void build_conversion(char* conversion, std::int32_t width, std::int32_t decimals,
                      const char* letter) {
    int written = 0;
    if (width != 0 && decimals >= 0) {
        written =
            std::snprintf(conversion, text_size, "%s%d%s%d%s", "%", width, ".", decimals, letter);
    } else if (width != 0) {
        written = std::snprintf(conversion, text_size, "%s%d%s", "%", width, letter);
    } else if (decimals >= 0) {
        written = std::snprintf(conversion, text_size, "%s%s%d%s", "%", ".", decimals, letter);
    } else {
        written = std::snprintf(conversion, text_size, "%s%s", "%", letter);
    }
    keep(conversion, written);
}

// The value formatted with "%" width ["." decimals] letter, cut at `longest` characters.
//
// Widths and decimals counts far beyond the buffer are brought down to ones that give the same
// first `longest` characters, so that printf neither pads billions of columns nor fails on a
// width of INT32_MIN: left-aligned, nothing past `longest` columns is kept; right-aligned, at
// most `longest` spaces of padding are kept, which takes the value's own length.
template <typename Value>
std::unique_ptr<char[]> format(Value value, std::int32_t width, std::int32_t decimals,
                               const char* letter) {
    auto result = new_text();
    auto conversion = std::make_unique<char[]>(text_size);
    std::int64_t dropped_decimals = 0;
    if (decimals > most_decimals) {
        dropped_decimals = decimals - most_decimals;
        decimals = most_decimals;
    }
    if (width < -longest) {
        width = -longest;
    } else if (width > longest) {
        build_conversion(conversion.get(), 0, decimals, letter);
        const int bare = std::snprintf(nullptr, 0, conversion.get(), value);
        if (bare < 0) {
            return result;
        }
        const std::int64_t padding = std::int64_t{width} - bare - dropped_decimals;
        // padding > 0 means width > bare, so the new width is no larger than the old one.
        width = padding > 0
                    ? static_cast<std::int32_t>(bare + std::min<std::int64_t>(padding, longest))
                    : 0;
    }
    build_conversion(conversion.get(), width, decimals, letter);
    keep(result.get(), std::snprintf(result.get(), text_size, conversion.get(), value));
    return result;
}

}  // namespace

void number_to_text(std::int32_t n, char* s) {
    std::snprintf(s, 12, "%d", n);
}

std::unique_ptr<char[]> join(const char* a, const char* b) {
    auto result = new_text();
    keep(result.get(), std::snprintf(result.get(), text_size, "%s%s", a, b));
    return result;
}

std::unique_ptr<char[]> join(const char* a, char c) {
    auto result = new_text();
    keep(result.get(), std::snprintf(result.get(), text_size, "%s%c", a, c));
    return result;
}

std::unique_ptr<char[]> join(char c, const char* b) {
    auto result = new_text();
    keep(result.get(), std::snprintf(result.get(), text_size, "%c%s", c, b));
    return result;
}

std::unique_ptr<char[]> join(char c, char d) {
    auto result = new_text();
    keep(result.get(), std::snprintf(result.get(), text_size, "%c%c", c, d));
    return result;
}

std::unique_ptr<char[]> substring(const char* s, std::int32_t index, std::int32_t count) {
    auto result = new_text();
    const std::int32_t n = std::clamp(count, 0, longest);
    if (n > 0) {
        // Byte for byte, terminators included: this is no strncpy.
        std::memcpy(result.get(), s + (std::int64_t{index} - 1), static_cast<std::size_t>(n));
    }
    result[static_cast<std::size_t>(n)] = '\0';
    return result;
}

std::unique_ptr<char[]> format_width(const char* s, std::int32_t width) {
    return format(s, width, -1, "s");
}

std::unique_ptr<char[]> format_width(std::int32_t n, std::int32_t width) {
    return format(n, width, -1, "d");
}

std::unique_ptr<char[]> format_width(double x, std::int32_t width) {
    return format(x, width, -1, "f");
}

std::unique_ptr<char[]> format_width(double x, std::int32_t width, std::int32_t decimals) {
    return format(x, width, decimals < 0 ? -1 : decimals, "f");
}
