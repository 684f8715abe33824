#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "platform/codepage_posix.h"

namespace {

using platform::posix::Codepage;

const std::string save_question_cp852 = "\x55\x6C\x6F\xA7\x69\x74\x3F";  // "Uložit?"
const std::string save_question_utf8 = "Ulo\xC5\xBEit?";

std::string to_cp852(const Codepage& c, const std::string& text) {
    std::size_t used = 0;
    std::string out = c.to_cp852(text, used, true);
    EXPECT_EQ(used, text.size());
    return out;
}

TEST(Codepage, SaveQuestionBothWays) {
    const Codepage utf8("UTF-8");
    ASSERT_TRUE(utf8.valid());
    EXPECT_EQ(utf8.from_cp852(save_question_cp852), save_question_utf8);
    EXPECT_EQ(to_cp852(utf8, save_question_utf8), save_question_cp852);
}

TEST(Codepage, AsciiAndControlBytesPassUnchanged) {
    // Escape sequences and line breaks go to the terminal and come from it as they are.
    std::string ascii;
    for (int b = 0; b < 0x80; ++b) {
        ascii += static_cast<char>(b);
    }
    const Codepage utf8("UTF-8");
    EXPECT_EQ(utf8.from_cp852(ascii), ascii);
    EXPECT_EQ(to_cp852(utf8, ascii), ascii);
}

TEST(Codepage, EveryUpperByteRoundTripsAsOneDistinctCharacter) {
    const Codepage utf8("UTF-8");
    std::set<std::string> seen;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string shown = utf8.from_cp852(byte);
        SCOPED_TRACE(b);
        EXPECT_GE(shown.size(), 2u);  // a character above 127 is several bytes in UTF-8
        EXPECT_LE(shown.size(), 3u);
        EXPECT_TRUE(seen.insert(shown).second) << "two bytes show as one character";
        EXPECT_EQ(to_cp852(utf8, shown), byte);
    }
}

TEST(Codepage, CzechNamesAsCp852Bytes) {
    const Codepage utf8("UTF-8");
    EXPECT_EQ(to_cp852(utf8, "Dvo\xC5\x99\xC3\xA1k"), "Dvo\xFD\xA0k");
    EXPECT_EQ(to_cp852(utf8,
                       "\xC5\xA0\xC5\xA5"
                       "astn\xC3\xA1"),
              "\xE6\x9C"
              "astn\xA0");
    std::string twenty_r;
    for (int i = 0; i < 20; ++i) {
        twenty_r += "\xC5\x98";  // Ř
    }
    EXPECT_EQ(to_cp852(utf8, twenty_r), std::string(20, '\xFC'));
}

TEST(Codepage, WhatCp852LacksOrIsNoCharacterBecomesQuestionMarks) {
    const Codepage utf8("UTF-8");
    const struct {
        const char* name;
        std::string typed;
        std::string stored;
    } cases[] = {
        {"euro sign", "\xE2\x82\xAC", "?"},
        {"euro among letters",
         "a\xE2\x82\xAC"
         "b",
         "a?b"},
        {"four-byte character", "\xF0\x9F\x98\x80", "?"},
        {"letter of another alphabet", "\xD0\x96", "?"},
        {"byte that never starts a character", "\xFF", "?"},
        {"stray continuation byte", "x\x80y", "x?y"},
        {"lead byte without its continuation",
         "\xC5"
         "a",
         "?a"},
        {"invalid then Czech letter", "\xFE\xC5\x99", "?\xFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(to_cp852(utf8, c.typed), c.stored);
    }
}

TEST(Codepage, IncompleteCharacterAtTheEndWaitsForItsRest) {
    const Codepage utf8("UTF-8");
    std::size_t used = 0;
    EXPECT_EQ(utf8.to_cp852("Dvo\xC5", used, false), "Dvo");
    EXPECT_EQ(used, 3u);
    EXPECT_EQ(utf8.to_cp852("\xC5\x99\xC3\xA1k", used, false), "\xFD\xA0k");
    EXPECT_EQ(used, 5u);
    EXPECT_EQ(utf8.to_cp852("\xE2\x82", used, false), "");
    EXPECT_EQ(used, 0u);
    // When nothing more comes, the cut-off character is one question mark.
    EXPECT_EQ(utf8.to_cp852("Dvo\xE2\x82", used, true), "Dvo?");
    EXPECT_EQ(used, 5u);
}

TEST(Codepage, TextLongerThanOneConversionStep) {
    const Codepage utf8("UTF-8");
    std::string cp852;
    std::string shown;
    for (int i = 0; i < 3000; ++i) {
        cp852 += (i % 2) ? "\xFD" : "a";
        shown += (i % 2) ? "\xC5\x99" : "a";
    }
    EXPECT_EQ(utf8.from_cp852(cp852), shown);
    EXPECT_EQ(to_cp852(utf8, shown), cp852);
}

TEST(Codepage, SingleByteTerminalCharsets) {
    // "řá" in code page 852 on terminals that have both letters, one of them, or neither.
    const struct {
        const char* charset;
        std::string shown;
    } cases[] = {
        {"ISO-8859-2", "\xF8\xE1"},
        {"ISO-8859-1", "?\xE1"},
        {"ANSI_X3.4-1968", "??"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        const Codepage codepage(c.charset);
        ASSERT_TRUE(codepage.valid());
        EXPECT_EQ(codepage.from_cp852("\xFD\xA0"), c.shown);
    }
    const Codepage latin2("ISO-8859-2");
    EXPECT_EQ(to_cp852(latin2, "\xF8\xE1"), "\xFD\xA0");
    const Codepage latin1("ISO-8859-1");
    EXPECT_EQ(to_cp852(latin1, "\xA9"), "?");  // © is not in code page 852
}

TEST(Codepage, UnknownCharsetIsInvalid) {
    EXPECT_FALSE(Codepage("NO-SUCH-CHARSET-852").valid());
}

TEST(Codepage, WhichTerminalsAreConverted) {
    using platform::posix::conversion_charset;
    const struct {
        const char* locale;
        const char* codeset;
        const char* converted;
    } cases[] = {
        // A locale that names no character set is taken as UTF-8.
        {"C", "ANSI_X3.4-1968", "UTF-8"},
        {"POSIX", "ANSI_X3.4-1968", "UTF-8"},
        {"", "", "UTF-8"},
        {"cs_CZ", "", "UTF-8"},
        {"C.UTF-8", "UTF-8", "UTF-8"},
        {"cs_CZ.UTF-8", "UTF-8", "UTF-8"},
        {"cs_CZ.ISO-8859-2", "ISO-8859-2", "ISO-8859-2"},
        {"cs_CZ.IBM852", "IBM852", ""},
        {"cs_CZ.cp852", "cp852", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(conversion_charset(c.locale, c.codeset), c.converted);
    }
}

TEST(Codepage, CodesetOfLocaleName) {
    using platform::posix::codeset_of_name;
    EXPECT_EQ(codeset_of_name("cs_CZ.UTF-8"), "UTF-8");
    EXPECT_EQ(codeset_of_name("cs_CZ.utf8@euro"), "utf8");
    EXPECT_EQ(codeset_of_name("cs_CZ@euro"), "");
    EXPECT_EQ(codeset_of_name("C"), "");
    EXPECT_TRUE(platform::posix::is_utf8("utf8"));
    EXPECT_TRUE(platform::posix::is_utf8("UTF-8"));
    EXPECT_FALSE(platform::posix::is_utf8("ISO-8859-2"));
}

// The terminal's character set is decided once per process, so each environment is tried in a
// child process of its own. The child reports what it decided and the locale it left behind.
void decide_in(const char* lc_all, const char* lc_ctype, const char* lang) {
    const auto set = [](const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    set("LC_ALL", lc_all);
    set("LC_CTYPE", lc_ctype);
    set("LANG", lang);
    const bool converted = platform::posix::terminal_codepage() != nullptr;
    const bool utf8 = platform::posix::terminal_speaks_utf8();
    const char* locale = std::setlocale(LC_ALL, nullptr);
    std::fprintf(stderr, "converted=%d utf8=%d locale=%s\n", converted, utf8,
                 locale != nullptr ? locale : "none");
    std::exit(0);
}

TEST(CodepageDeathTest, TerminalCharsetFromTheLocalesCharacterType) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        const char* lc_all;
        const char* lc_ctype;
        const char* lang;
        const char* report;
    } cases[] = {
        {"UTF-8 locale", nullptr, nullptr, "C.UTF-8", "converted=1 utf8=1 locale=C\n"},
        // The C locale names no character set: the terminal is taken to speak UTF-8.
        {"C locale", nullptr, nullptr, "C", "converted=1 utf8=1 locale=C\n"},
        {"POSIX locale", nullptr, nullptr, "POSIX", "converted=1 utf8=1 locale=C\n"},
        {"no locale at all", nullptr, nullptr, nullptr, "converted=1 utf8=1 locale=C\n"},
        {"an empty LANG", nullptr, nullptr, "", "converted=1 utf8=1 locale=C\n"},
        {"a name without a codeset, not installed", nullptr, nullptr, "xx_NOWHERE",
         "converted=1 utf8=1 locale=C\n"},
        {"LC_ALL over LANG", "xx_NOWHERE.IBM852", nullptr, "C.UTF-8",
         "converted=0 utf8=0 locale=C\n"},
        {"LC_CTYPE over LANG", nullptr, "C.UTF-8", "xx_NOWHERE.IBM852",
         "converted=1 utf8=1 locale=C\n"},
        {"LC_ALL C over LANG", "C", nullptr, "xx_NOWHERE.IBM852", "converted=1 utf8=1 locale=C\n"},
        {"Latin 2 not installed", nullptr, nullptr, "xx_NOWHERE.ISO-8859-2",
         "converted=1 utf8=0 locale=C\n"},
        {"UTF-8 locale not installed", nullptr, nullptr, "xx_NOWHERE.UTF-8",
         "converted=1 utf8=1 locale=C\n"},
        {"code page 852 not installed", nullptr, nullptr, "xx_NOWHERE.IBM852",
         "converted=0 utf8=0 locale=C\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(decide_in(c.lc_all, c.lc_ctype, c.lang), testing::ExitedWithCode(0), c.report);
    }
}

}  // namespace
