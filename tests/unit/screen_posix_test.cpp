#include "platform/screen_posix.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Console colour 0-15 (blue 1, green 2, red 4, intensity 8) and the terminal's colour number
// for it as text; the background number is 10 more.
const struct {
    int color;
    const char* name;
    int text;
} colors[] = {
    {0, "black", 30},         {1, "blue", 34},
    {2, "green", 32},         {3, "cyan", 36},
    {4, "red", 31},           {5, "magenta", 35},
    {6, "brown", 33},         {7, "light grey", 37},
    {8, "dark grey", 90},     {9, "bright blue", 94},
    {10, "bright green", 92}, {11, "bright cyan", 96},
    {12, "bright red", 91},   {13, "bright magenta", 95},
    {14, "yellow", 93},       {15, "white", 97},
};

std::string sgr(int text, int back) {
    return "\x1b[" + std::to_string(text) + ";" + std::to_string(back) + "m";
}

TEST(AttributeSgr, EveryColourAsTextAndAsBackground) {
    for (const auto& c : colors) {
        EXPECT_EQ(platform::posix::attribute_sgr(c.color), sgr(c.text, 40)) << c.name;
        EXPECT_EQ(platform::posix::attribute_sgr(c.color << 4), sgr(30, c.text + 10)) << c.name;
    }
}

TEST(AttributeSgr, CombinationsAndBitsAboveTheAttribute) {
    const struct {
        int attribute;
        std::string expected;
    } cases[] = {
        {31, sgr(97, 44)},          // bright white on blue
        {30, sgr(93, 44)},          // yellow on blue
        {16, sgr(30, 44)},          // black on blue
        {0x4e, sgr(93, 41)},        // yellow on red
        {0xff, sgr(97, 107)},       // white on white
        {0x100 | 31, sgr(97, 44)},  // only the low eight bits count
        {-1, sgr(97, 107)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::posix::attribute_sgr(c.attribute), c.expected) << c.attribute;
    }
}

}  // namespace
