#include "base/fold.h"

#include <array>

#include "base/cp852.h"

namespace {

// The letters U+00C0 to U+017F without their marks, lower-case; '*' where a letter needs more
// than one (see multi) and '.' for the signs among them (×, ÷), which stay as they are.
constexpr std::string_view latin =
    "aaaaaa*ceeeeiiiidnooooo.ouuuuy**aaaaaa*ceeeeiiiidnooooo.ouuuuy*y"   // U+00C0-U+00FF
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii**jjkkklllllll"   // U+0100-U+013F
    "lllnnnnnn*nnoooooo**rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";  // U+0140-U+017F      //
                                                                         // U+0142-U+017F

std::string_view multi(char32_t c) {
    switch (c) {
        case 0xC6:
        case 0xE6:
            return "ae";
        case 0xDE:
        case 0xFE:
            return "th";
        case 0xDF:
            return "ss";
        case 0x132:
        case 0x133:
            return "ij";
        case 0x149:
            return "n";
        case 0x152:
        case 0x153:
            return "oe";
        default:
            return {};
    }
}

static_assert(latin.size() == 0x180 - 0xC0, "one letter for each of U+00C0 to U+017F");

}  // namespace

std::string fold(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t start = at;
        const char32_t c = next_utf8(utf8, at);
        if (c < 0x80) {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
        } else if (c >= 0xC0 && c < 0x180 && latin[c - 0xC0] != '.') {
            const char letter = latin[c - 0xC0];
            if (letter == '*') {
                out += multi(c);
            } else {
                out += letter;
            }
        } else {
            out += utf8.substr(start, at - start);
        }
    }
    return out;
}

std::string_view fold_cp852(unsigned char byte) {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) {
            t[static_cast<std::size_t>(b)] =
                fold(cp852_to_utf8(std::string(1, static_cast<char>(b))));
        }
        return t;
    }();
    return table[byte];
}
