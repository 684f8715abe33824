// Small text tests the formats share: names compared as their ASCII letters, values without the
// blanks around them.
#pragma once

#include <cstddef>
#include <string_view>

// True when a and b are the same but for the case of their ASCII letters (names of properties,
// parameters, encodings and character sets).
inline bool same_ascii_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The text without the spaces and tabs at its ends.
inline std::string_view without_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}
