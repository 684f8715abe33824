#include <gtest/gtest.h>

#include "helpers/helpers.h"

namespace {

TEST(ToUpper, OnlyLowerCaseAsciiLettersChange) {
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<std::uint8_t>(c);
        const std::uint8_t expected =
            (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : byte;
        EXPECT_EQ(to_upper(byte), expected) << c;
    }
    // Spot checks on the cases that matter most: the save answers and code page 852 letters.
    EXPECT_EQ(to_upper('a'), 'A');
    EXPECT_EQ(to_upper('n'), 'N');
    EXPECT_EQ(to_upper('z'), 'Z');
    EXPECT_EQ(to_upper(0xA7), 0xA7);  // z with caron in code page 852
    EXPECT_EQ(to_upper(0xD8), 0xD8);
}

TEST(Tests, EqualAndInRange) {
    EXPECT_TRUE(equal(65, 'A'));
    EXPECT_FALSE(equal(-1, 255));
    EXPECT_TRUE(equal(INT32_MIN, INT32_MIN));

    const struct {
        std::int32_t x, lo, hi;
        bool inside;
    } cases[] = {
        {1, 1, 3, true},
        {3, 1, 3, true},
        {0, 1, 3, false},
        {4, 1, 3, false},
        {-5, -9, -1, true},
        {5, 3, 1, false},
        {INT32_MIN, INT32_MIN, INT32_MAX, true},
        {INT32_MAX, INT32_MIN, INT32_MAX, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(in_range(c.x, c.lo, c.hi), c.inside) << c.x << " in " << c.lo << ".." << c.hi;
    }
}

}  // namespace
