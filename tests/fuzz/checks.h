// What the fuzz targets of the companion tool's readers check alike: a broken invariant stops
// the run, a text is fed in pieces as import feeds a file, and a record made from what was read
// must be one the book can hold.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "formats/entry/contact.h"

// A broken invariant: the place that found it, then the crash that makes libFuzzer keep the
// input.
inline void check(bool condition, const char* file = __builtin_FILE(),
                  int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", file, line);
        std::abort();
    }
}

// Feeds text to a reader piece bytes at a time (all at once for 0), then its end; true when
// the reading went through.
template <typename Reader>
bool feed_in_pieces(Reader& reader, std::string_view text, std::size_t piece) {
    bool fed = true;
    if (piece == 0) {
        fed = reader.feed(text);
    } else {
        for (std::size_t at = 0; fed && at < text.size(); at += piece) {
            fed = reader.feed(text.substr(at, piece));
        }
    }
    return fed && reader.finish();
}

// An error's line lies within the text: between 1 and its line breaks + 1.
inline void check_error_line(std::string_view text, std::size_t line) {
    const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    check(line >= 1 && line <= breaks + 1);
}

// Every field terminated inside the field, and no control character in its text.
inline void check_record(const polozka& pol) {
    for (std::size_t i = 0; i < field_count; ++i) {
        const char* text = reinterpret_cast<const char*>(&pol) + fields[i].offset;
        check(std::memchr(text, '\0', fields[i].size) != nullptr);
        check(!has_control(stored_text(pol, i)));
    }
}
