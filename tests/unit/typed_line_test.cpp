#include "platform/typed_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> pieces;  // as the reads hand them over
    std::string text;
};

const Case cases[] = {
    {"plain words", {"Ing Jan Novak\n"}, "Ing Jan Novak\n"},
    {"Left Left after a word", {"Ign\x1b[D\x1b[D\n"}, "Ign\n"},
    {"arrows between letters", {"No\x1b[A\x1b[Bvak\n"}, "Novak\n"},
    {"application mode arrows", {"a\x1bOAb\x1bODc\n"}, "abc\n"},
    {"Home End Delete Insert", {"\x1b[HUl\x1b[Fice\x1b[3~\x1b[2~\n"}, "Ulice\n"},
    {"function keys", {"1\x1bOP2\x1b[15~3\x1b[24;5~4\x1b[[A5\n"}, "12345\n"},
    {"Ctrl+Right", {"602\x1b[1;5C00\n"}, "60200\n"},
    {"Esc then a letter keeps the letter", {"\x1bJan\n"}, "Jan\n"},
    {"Esc before the line break", {"cz\x1b\x1b\n"}, "cz\n"},
    {"Esc alone at the end", {"a\x1b"}, "a"},
    {"a sequence that makes no key", {"777\x1b[?25h888\n"}, "777888\n"},
    {"a sequence cut by a control byte", {"a\x1b[12\nb\n"}, "a\nb\n"},
    {"a sequence split between reads", {"Ig\x1b[", "Dn\n"}, "Ign\n"},
    {"Esc split from its sequence", {"Ig\x1b", "[Dn\n"}, "Ign\n"},
    {"keypad in application mode gives its characters", {"\x1bOq\x1bOk\x1bOp\n"}, "1+0\n"},
    {"bytes above 127 pass", {"\xc5\xa0\xc3\xa1rka \xe6\xa0\n"}, "\xc5\xa0\xc3\xa1rka \xe6\xa0\n"},
    {"Esc before a character of several bytes", {"\x1b\xc5\xa0\n"}, "\xc5\xa0\n"},
    {"other control bytes pass",
     {std::string("\x01\x02 \x00x \x07 \x7f\t\r\n", 13)},
     std::string("\x01\x02 \x00x \x07 \x7f\t\r\n", 13)},
};

TEST(TypedLineFilter, KeysAreTakenOutOfTheLine) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::TypedLineFilter filter;
        std::string text;
        for (const std::string& piece : c.pieces) {
            filter.take(piece, text);
        }
        filter.end();
        EXPECT_EQ(text, c.text);
    }
}

TEST(TypedLineFilter, TheEndDropsASequenceBegun) {
    platform::TypedLineFilter filter;
    std::string text;
    filter.take("ab\x1b[1;", text);
    filter.end();
    // After the end the bytes start afresh: "5C" is no longer the rest of Ctrl+Right.
    filter.take("5C\n", text);
    EXPECT_EQ(text, "ab5C\n");
}

}  // namespace
