#include "base/cp852.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// Bytes 128 to 255 of code page 852.
constexpr std::array<char16_t, 128> upper_half = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7, 0x0142, 0x00EB, 0x0150, 0x0151,
    0x00EE, 0x0179, 0x00C4, 0x0106, 0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x0104, 0x0105, 0x017D, 0x017E, 0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A, 0x015E, 0x2563, 0x2551, 0x2557,
    0x255D, 0x017B, 0x017C, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x0111, 0x0110, 0x010E, 0x00CB,
    0x010F, 0x0147, 0x00CD, 0x00CE, 0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161, 0x0154, 0x00DA, 0x0155, 0x0170,
    0x00FD, 0x00DD, 0x0163, 0x00B4, 0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,
};

// The same characters sorted, each with its byte, for the way back.
struct Reverse {
    std::array<std::pair<char16_t, unsigned char>, 128> pairs{};
    Reverse() {
        for (std::size_t i = 0; i < upper_half.size(); ++i) {
            pairs[i] = {upper_half[i], static_cast<unsigned char>(128 + i)};
        }
        std::sort(pairs.begin(), pairs.end());
    }
    int byte_of(char32_t c) const {
        const auto it =
            std::lower_bound(pairs.begin(), pairs.end(),
                             std::pair<char16_t, unsigned char>{static_cast<char16_t>(c), 0});
        return it != pairs.end() && it->first == c ? it->second : -1;
    }
};

const Reverse& reverse() {
    static const Reverse r;
    return r;
}

constexpr char32_t replacement = 0xFFFD;

}  // namespace

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The UTF-8 form of each byte of the upper half, made once.
struct Utf8Forms {
    std::array<std::array<char, 4>, 128> bytes{};  // the form, then its length in the last
    Utf8Forms() {
        for (std::size_t i = 0; i < upper_half.size(); ++i) {
            std::string form;
            append_utf8(form, upper_half[i]);
            std::copy(form.begin(), form.end(), bytes[i].begin());
            bytes[i][3] = static_cast<char>(form.size());
        }
    }
};

void append_cp852_as_utf8(std::string& out, std::string_view text) {
    static const Utf8Forms forms;
    // A piece at a time through a buffer on the stack: one append a piece, not one a letter.
    constexpr std::size_t piece = 256;
    char buffer[piece * 3];
    while (!text.empty()) {
        const std::size_t n = text.size() < piece ? text.size() : piece;
        char* to = buffer;
        for (std::size_t i = 0; i < n; ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if (byte < 128) {
                *to++ = static_cast<char>(byte);
            } else {
                const auto& form = forms.bytes[byte - 128];
                to[0] = form[0];
                to[1] = form[1];
                to[2] = form[2];
                to += form[3];
            }
        }
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        text.remove_prefix(n);
    }
}

std::string cp852_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    append_cp852_as_utf8(out, text);
    return out;
}

char32_t next_utf8(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, c = lead & 0x07, least = 0x10000;
    } else {
        ++at;
        return replacement;
    }
    if (at + length > text.size()) {
        ++at;
        return replacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) {
            ++at;
            return replacement;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return replacement;
    }
    at += length;
    return c;
}

bool valid_utf8(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        if (next_utf8(text, at) == replacement &&
            !(at - start == 3 && text.substr(start, 3) == "\xEF\xBF\xBD")) {
            return false;
        }
    }
    return true;
}

namespace {

// The byte of each character below U+0300 (the letters), 0 where code page 852 lacks it.
struct LowTable {
    std::array<unsigned char, 0x300> bytes{};
    LowTable() {
        for (std::size_t i = 0; i < upper_half.size(); ++i) {
            if (upper_half[i] < bytes.size()) {
                bytes[upper_half[i]] = static_cast<unsigned char>(128 + i);
            }
        }
    }
};

int byte_of(char32_t c) {
    static const LowTable low;
    if (c < low.bytes.size()) {
        return low.bytes[c] != 0 ? low.bytes[c] : -1;
    }
    return c <= 0xFFFF ? reverse().byte_of(c) : -1;
}

}  // namespace

std::size_t utf8_to_cp852(std::string_view text, char* out, std::size_t room, Cp852Loss& loss) {
    std::size_t count = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // Eight ASCII bytes at once, where they all fit.
        if (at + 8 <= text.size() && count + 8 <= room) {
            std::uint64_t w;
            std::memcpy(&w, text.data() + at, sizeof w);
            if ((w & 0x8080808080808080ULL) == 0) {
                std::memcpy(out + count, &w, sizeof w);
                count += 8;
                at += 8;
                continue;
            }
        }
        const auto lead = static_cast<unsigned char>(text[at]);
        char byte = static_cast<char>(lead);
        if (lead < 0x80) {
            ++at;
        } else {
            const std::size_t start = at;
            const char32_t c = next_utf8(text, at);
            const int found = byte_of(c);
            byte = found >= 0 ? static_cast<char>(found) : '?';
            if (found < 0) {
                const std::string_view original = text.substr(start, at - start);
                if (c == replacement && original != "\xEF\xBF\xBD") {
                    ++loss.invalid;
                } else if (loss.missing.find(original) == std::string::npos) {
                    loss.missing += original;
                }
            }
        }
        if (count < room) {
            out[count] = byte;
        }
        ++count;
    }
    return count;
}

std::string utf8_to_cp852(std::string_view text, Cp852Loss& loss) {
    std::string out(text.size(), '\0');  // a character is never longer in code page 852
    out.resize(utf8_to_cp852(text, out.data(), out.size(), loss));
    return out;
}
