#include "formats/entry/charset.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/cp852.h"
#include "formats/entry/unicode_units.h"

namespace {

constexpr char32_t replacement = 0xFFFD;

// Bytes 128 to 255 of windows-1250; 0 where the code page defines no character.
constexpr std::array<char16_t, 128> windows1250 = {
    0x20AC, 0,      0x201A, 0,      0x201E, 0x2026, 0x2020, 0x2021, 0,      0x2030, 0x0160, 0x2039,
    0x015A, 0x0164, 0x017D, 0x0179, 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0,      0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141,
    0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB,
    0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3,
    0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB,
    0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

std::string normalized(std::string_view name) {
    std::string n;
    for (const char c : name) {
        if (c != '-' && c != '_' && c != ' ') {
            n += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return n;
}

// The byte order mark of a character set at the start of text: its length, or 0.
std::size_t bom_of(Charset charset, std::string_view text) {
    switch (charset) {
        case Charset::utf8:
            return text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
        case Charset::utf16le:
            return text.substr(0, 2) == "\xFF\xFE" ? 2 : 0;
        case Charset::utf16be:
            return text.substr(0, 2) == "\xFE\xFF" ? 2 : 0;
        case Charset::utf32le:
            return text.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4) ? 4 : 0;
        case Charset::utf32be:
            return text.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4) ? 4 : 0;
        default:
            return 0;
    }
}

// The characters of windows-1250 with their bytes, sorted, for the way there.
struct Reverse1250 {
    std::array<std::pair<char16_t, unsigned char>, 128> pairs{};
    std::size_t count = 0;
    Reverse1250() {
        for (std::size_t i = 0; i < windows1250.size(); ++i) {
            if (windows1250[i] != 0) {
                pairs[count++] = {windows1250[i], static_cast<unsigned char>(128 + i)};
            }
        }
        std::sort(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(count));
    }
    int byte_of(char32_t c) const {
        const auto end = pairs.begin() + static_cast<std::ptrdiff_t>(count);
        const auto it = std::lower_bound(
            pairs.begin(), end, std::pair<char16_t, unsigned char>{static_cast<char16_t>(c), 0});
        return c <= 0xFFFF && it != end && it->first == c ? it->second : -1;
    }
};

}  // namespace

Charset charset_of_name(std::string_view name) {
    const std::string n = normalized(name);
    if (n == "UTF8") {
        return Charset::utf8;
    }
    if (n == "UTF16LE") {
        return Charset::utf16le;
    }
    if (n == "UTF16BE" || n == "UTF16") {
        return Charset::utf16be;  // UTF-16 without a byte order mark is big-endian
    }
    if (n == "UTF32LE") {
        return Charset::utf32le;
    }
    if (n == "UTF32BE" || n == "UTF32") {
        return Charset::utf32be;
    }
    if (n == "WINDOWS1250" || n == "CP1250" || n == "1250" || n == "MSEE") {
        return Charset::windows1250;
    }
    return Charset::other;
}

CharsetChoice choose_charset(std::string_view text, std::string_view asked) {
    CharsetChoice choice;
    if (!asked.empty()) {
        choice.charset = charset_of_name(asked);
        // Plain UTF-16 and UTF-32 take the byte order their mark says.
        if (choice.charset == Charset::utf16be && normalized(asked) == "UTF16" &&
            bom_of(Charset::utf16le, text) != 0) {
            choice.charset = Charset::utf16le;
        }
        if (choice.charset == Charset::utf32be && normalized(asked) == "UTF32" &&
            bom_of(Charset::utf32le, text) != 0) {
            choice.charset = Charset::utf32le;
        }
        if (choice.charset == Charset::other) {
            choice.name = std::string(asked);
        }
        choice.bom = bom_of(choice.charset, text);
        return choice;
    }
    switch (unit_form_of(text)) {
        case UnitForm::utf16le:
            choice.charset = Charset::utf16le;
            break;
        case UnitForm::utf16be:
            choice.charset = Charset::utf16be;
            break;
        case UnitForm::utf32le:
            choice.charset = Charset::utf32le;
            break;
        case UnitForm::utf32be:
            choice.charset = Charset::utf32be;
            break;
        default:
            break;
    }
    choice.bom = bom_of(choice.charset, text);
    if (choice.charset != Charset::utf8 || choice.bom != 0) {
        return choice;
    }
    if (!valid_utf8(text)) {
        choice.charset = Charset::windows1250;
        choice.guessed = true;
    }
    return choice;
}

std::string to_utf8(std::string_view text, const CharsetChoice& choice) {
    text.remove_prefix(std::min(choice.bom, text.size()));
    std::string out;
    switch (choice.charset) {
        case Charset::utf16le:
        case Charset::utf16be:
        case Charset::utf32le:
        case Charset::utf32be: {
            const UnitForm form = choice.charset == Charset::utf16le   ? UnitForm::utf16le
                                  : choice.charset == Charset::utf16be ? UnitForm::utf16be
                                  : choice.charset == Charset::utf32le ? UnitForm::utf32le
                                                                       : UnitForm::utf32be;
            UnitDecoder decoder(form, false);
            decoder.decode(text, out);
            decoder.finish(out);
            return out;
        }
        case Charset::windows1250:
            out.reserve(text.size() + text.size() / 4);
            for (const char ch : text) {
                const auto byte = static_cast<unsigned char>(ch);
                if (byte < 0x80) {
                    out += ch;
                } else {
                    const char16_t c = windows1250[byte - 0x80];
                    append_utf8(out, c != 0 ? c : replacement);
                }
            }
            return out;
        default:
            return std::string(text);
    }
}

std::string charset_name(const CharsetChoice& choice) {
    switch (choice.charset) {
        case Charset::utf8:
            return "UTF-8";
        case Charset::utf16le:
            return "UTF-16LE";
        case Charset::utf16be:
            return "UTF-16BE";
        case Charset::utf32le:
            return "UTF-32LE";
        case Charset::utf32be:
            return "UTF-32BE";
        case Charset::windows1250:
            return "windows-1250";
        default:
            return choice.name;
    }
}

std::string utf8_to_windows1250(std::string_view text, std::string& missing, std::size_t& invalid) {
    static const Reverse1250 reverse;
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80) {
            out += text[at++];
            continue;
        }
        const std::size_t start = at;
        const char32_t c = next_utf8(text, at);
        const int byte = reverse.byte_of(c);
        if (byte >= 0) {
            out += static_cast<char>(byte);
            continue;
        }
        out += '?';
        const std::string_view original = text.substr(start, at - start);
        if (c == replacement && original != "\xEF\xBF\xBD") {
            ++invalid;
        } else if (missing.find(original) == std::string::npos) {
            missing += original;
        }
    }
    return out;
}
