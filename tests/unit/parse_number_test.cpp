#include <gtest/gtest.h>

#include <string>

#include "helpers/helpers.h"

namespace {

struct TextCase {
    std::string text;
    std::int16_t value;
    std::int16_t code;
};

TEST(ParseNumber, TextTo16Bit) {
    const TextCase cases[] = {
        {"", 0, 0},
        {"0", 0, 0},
        {"9", 9, 0},
        {"42", 42, 0},
        {"32767", 32767, 0},
        {"32768", -32768, 0},
        {"65535", -1, 0},
        {"65536", 0, 0},
        {"65537", 1, 0},
        {"-5", 0, 1},
        {"12a", 0, 3},
        {" 1", 0, 1},
        {"1 ", 0, 2},
        {"+1", 0, 1},
        {"007", 7, 0},
        // 10^20 mod 65536 = 0 and 123456789012345678901234567890 mod 65536 = 2770.
        {"100000000000000000000", 0, 0},
        {"123456789012345678901234567890", 2770, 0},
    };
    for (const TextCase& c : cases) {
        std::int16_t value = 99;
        std::int16_t code = 99;
        parse_number(c.text.c_str(), value, code);
        EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(code, c.code) << '"' << c.text << '"';
    }
}

TEST(ParseNumber, VeryLongTextDoesNotOverflow) {
    // 7 repeated 100,000 times; computed independently by Horner's rule modulo 65536.
    const std::string text(100000, '7');
    std::uint32_t expected = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        expected = (expected * 10 + 7) % 65536;
    }
    std::int16_t value = 0;
    std::int16_t code = 1;
    parse_number(text.c_str(), value, code);
    EXPECT_EQ(value, static_cast<std::int16_t>(expected));
    EXPECT_EQ(code, 0);
}

TEST(ParseNumber, TextTo8BitKeepsLowByte) {
    const struct {
        const char* text;
        std::int8_t value;
        std::int16_t code;
    } cases[] = {
        {"200", -56, 0}, {"127", 127, 0}, {"128", -128, 0}, {"256", 0, 0},
        {"5", 5, 0},     {"x", 0, 1},     {"12a", 0, 3},    {"", 0, 0},
    };
    for (const auto& c : cases) {
        std::int8_t value = 7;
        std::int16_t code = 99;
        parse_number(c.text, value, code);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(code, c.code) << c.text;
    }
}

TEST(ParseNumber, CharacterForms) {
    const struct {
        char c;
        std::int16_t value;
        std::int16_t code;
    } cases[] = {
        {'0', 0, 0},
        {'7', 7, 0},
        {'9', 9, 0},
        {'x', 0, 1},
        {'\r', 0, 1},
        {27, 0, 1},
        {' ', 0, 1},
        {'/', 0, 1},
        {':', 0, 1},
        {static_cast<char>(224), 0, 1},
        {static_cast<char>(255), 0, 1},
    };
    for (const auto& c : cases) {
        std::int16_t value16 = 99;
        std::int16_t code16 = 99;
        parse_number(c.c, value16, code16);
        EXPECT_EQ(value16, c.value) << int(c.c);
        EXPECT_EQ(code16, c.code) << int(c.c);

        std::int8_t value8 = 99;
        std::int16_t code8 = 99;
        parse_number(c.c, value8, code8);
        EXPECT_EQ(value8, c.value) << int(c.c);
        EXPECT_EQ(code8, c.code) << int(c.c);
    }
}

}  // namespace
