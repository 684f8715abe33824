// The character set of text from elsewhere, told or asked for, and its way to UTF-8 and back;
// the lines of text read a piece at a time.
#include "formats/entry/charset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/entry/lines.h"
#include "platform/text.h"

namespace {

TEST(Charset, ToldByTheTextOrAsked) {
    struct Case {
        const char* what;
        std::string text;
        std::string asked;
        Charset charset;
        std::size_t bom;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBFŘíha", "", Charset::utf8, 3, "Říha"},
        {"UTF-8 without one", "Říha,Jan", "", Charset::utf8, 0, "Říha,Jan"},
        {"plain ASCII", "a,b", "", Charset::utf8, 0, "a,b"},
        {"UTF-16LE with its mark",
         std::string("\xFF\xFE"
                     "a\0\x59\x01",
                     6),
         "", Charset::utf16le, 2, "ař"},
        {"UTF-16BE with its mark", std::string("\xFE\xFF\0a\x01\x59", 6), "", Charset::utf16be, 2,
         "ař"},
        {"UTF-16LE told by its zero bytes", std::string("a\0,\0", 4), "", Charset::utf16le, 0,
         "a,"},
        {"a character beyond the plane", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "",
         Charset::utf16le, 2, "\xF0\x9F\x98\x80"},
        {"a lone surrogate and an odd byte", std::string("\xFF\xFE\x00\xD8x", 5), "",
         Charset::utf16le, 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"UTF-32LE with its mark", std::string("\xFF\xFE\0\0a\0\0\0\x59\x01\0\0", 12), "",
         Charset::utf32le, 4, "ař"},
        {"UTF-32BE told by its zero bytes", std::string("\0\0\0a\0\x01\xF6\0", 8), "",
         Charset::utf32be, 0, "a\xF0\x9F\x98\x80"},
        {"a UTF-32 unit past U+10FFFF", std::string("a\0\0\0\0\0\x11\0", 8), "", Charset::utf32le,
         0, "a\xEF\xBF\xBD"},
        {"no UTF-8: windows-1250", "\x8Erout,\xE8\xE1p", "", Charset::windows1250, 0, "Žrout,čáp"},
        {"asked, though it would be UTF-8", "\xC5\xBE", "cp1250", Charset::windows1250, 0, "Ĺľ"},
        {"asked UTF-8 keeps even invalid bytes", "a\xFF", "UTF-8", Charset::utf8, 0, "a\xFF"},
        {"plain UTF-16 asked takes the mark's order",
         std::string("\xFF\xFE"
                     "a\0",
                     4),
         "utf-16", Charset::utf16le, 2, "a"},
    };
    for (const Case& c : cases) {
        const CharsetChoice choice = choose_charset(c.text, c.asked);
        EXPECT_EQ(choice.charset, c.charset) << c.what;
        EXPECT_EQ(choice.bom, c.bom) << c.what;
        EXPECT_EQ(to_utf8(c.text, choice), c.utf8) << c.what;
    }
    const CharsetChoice other = choose_charset("x", "ISO-8859-2");
    EXPECT_EQ(other.charset, Charset::other);
    EXPECT_EQ(charset_name(other), "ISO-8859-2");
    EXPECT_TRUE(choose_charset("\x8E", "").guessed);
}

TEST(Charset, EveryByteOfWindows1250AsThePlatformHasIt) {
    CharsetChoice w1250;
    w1250.charset = Charset::windows1250;
    for (int b = 0x80; b < 0x100; ++b) {
        const std::string byte(1, static_cast<char>(b));
        std::string platform_utf8;
        ASSERT_TRUE(platform::decode_charset("WINDOWS-1250", byte, platform_utf8));
        const std::string ours = to_utf8(byte, w1250);
        if (ours == "\xEF\xBF\xBD") {
            continue;  // undefined in the code page; the platforms differ on these
        }
        EXPECT_EQ(ours, platform_utf8) << "byte " << b;
        // And the way back.
        std::string missing;
        std::size_t invalid = 0;
        EXPECT_EQ(utf8_to_windows1250(ours, missing, invalid), byte) << "byte " << b;
        EXPECT_EQ(missing, "");
    }
}

TEST(Charset, WhatWindows1250LacksIsTold) {
    std::string missing;
    std::size_t invalid = 0;
    EXPECT_EQ(utf8_to_windows1250("Žluťoučký kůň € ☺☺ \xFF", missing, invalid),
              "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2 \x80 ?? ?");
    EXPECT_EQ(missing, "☺");
    EXPECT_EQ(invalid, 1u);
}

struct Lines {
    std::vector<std::string> texts;
    std::vector<bool> cut;
    std::vector<std::size_t> numbers;
    std::string error;
    std::size_t error_line = 0;
};

Lines lines_of(const std::string& text, std::size_t piece) {
    Lines r;
    LineReader reader([&](std::string_view t, bool cut, std::size_t n) {
        r.texts.emplace_back(t);
        r.cut.push_back(cut);
        r.numbers.push_back(n);
        return true;
    });
    bool ok = true;
    for (std::size_t at = 0; ok && at < text.size(); at += piece) {
        ok = reader.feed(std::string_view(text).substr(at, piece));
    }
    if (ok) {
        reader.finish();
    }
    r.error = reader.error();
    r.error_line = reader.error_line();
    return r;
}

TEST(Lines, EndsMarksBoundsAndZeroBytes) {
    const std::size_t bound = LineReader::line_bound;
    const std::string text =
        "\xEF\xBB\xBF"
        "a\r\nb\n\r\n" +
        std::string(bound, 'x') + "\r\n" + std::string(bound + 1, 'y') + "\r\nlast";
    for (const std::size_t piece : {text.size(), std::size_t{1}, std::size_t{7}}) {
        const Lines r = lines_of(text, piece);
        ASSERT_EQ(r.texts.size(), 6u) << piece;
        EXPECT_EQ(r.texts[0], "a");
        EXPECT_EQ(r.texts[1], "b");
        EXPECT_EQ(r.texts[2], "");
        EXPECT_EQ(r.texts[3], std::string(bound, 'x'));
        EXPECT_FALSE(r.cut[3]);
        EXPECT_EQ(r.texts[4], std::string(bound, 'y'));
        EXPECT_TRUE(r.cut[4]);
        EXPECT_EQ(r.texts[5], "last");
        EXPECT_EQ(r.numbers, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
    }
    const Lines binary = lines_of(std::string("a\nb\0c\n", 6), 2);
    EXPECT_EQ(binary.texts, (std::vector<std::string>{"a"}));
    EXPECT_EQ(binary.error, "binární data (bajt 0)");
    EXPECT_EQ(binary.error_line, 2u);
}

}  // namespace
