// The code page 852 conversion at the terminal, both ways, on arbitrary bytes.
//
// Input: a byte that picks the terminal's character set, a byte that sets how the terminal's
// bytes are cut into reads, then the bytes.
//
// What must hold:
// - the terminal's text as code page 852 is one byte for each character or stray byte, so never
//   longer than the text, and with the whole text taken when it is complete;
// - read in pieces, as standard input arrives (the first bytes of a character held back until
//   the rest comes), it gives exactly what the whole text gives at once;
// - an incomplete character held back is shorter than the longest character iconv knows (six
//   bytes, in the old long forms of UTF-8);
// - code page 852 text on a UTF-8 terminal is valid UTF-8 and comes back unchanged; on a
//   single-byte terminal it keeps its length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/codepage_posix.h"

namespace {

using platform::posix::Codepage;

struct Charset {
    const char* name;
    bool utf8;
    bool single_byte;
};

constexpr Charset charsets[] = {
    {"UTF-8", true, false},  {"ISO-8859-2", false, true}, {"CP1250", false, true},
    {"KOI8-R", false, true}, {"GB18030", false, false},   {"EUC-JP", false, false},
};

// A broken invariant: the line that found it, then the crash that makes libFuzzer keep the input.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

bool valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (std::size_t k = 1; k <= n; ++k) {
            if (i + k >= s.size()) {
                return false;
            }
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = cp << 6 | (cc & 0x3F);
        }
        const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += n + 1;
    }
    return true;
}

const Codepage& codepage(std::size_t index) {
    static std::unique_ptr<Codepage> made[std::size(charsets)];
    if (!made[index]) {
        made[index] = std::make_unique<Codepage>(charsets[index].name);
        check(made[index]->valid());
    }
    return *made[index];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t which = data[0] % std::size(charsets);
    const Charset& charset = charsets[which];
    const Codepage& cp = codepage(which);
    const std::size_t piece = data[1] % 8 + 1;  // bytes per read
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);

    // The terminal's text as a whole.
    std::size_t used = 0;
    const std::string whole = cp.to_cp852(text, used, true);
    check(used == text.size());
    check(whole.size() <= text.size());
    if (charset.single_byte) {
        check(whole.size() == text.size());
    }

    // The same text read a piece at a time.
    std::string pieces;
    std::string partial;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        partial.append(text.substr(at, piece));
        pieces += cp.to_cp852(partial, used, false);
        check(used <= partial.size());
        check(partial.size() - used < 6);
        partial.erase(0, used);
    }
    if (!partial.empty()) {
        pieces += cp.to_cp852(partial, used, true);
        check(used == partial.size());
    }
    check(pieces == whole);

    // The program's text on the terminal.
    const std::string shown = cp.from_cp852(text);
    if (charset.utf8) {
        check(valid_utf8(shown));
        check(cp.to_cp852(shown, used, true) == text);
        check(used == shown.size());
    }
    if (charset.single_byte) {
        check(shown.size() == text.size());
    }
    return 0;
}
