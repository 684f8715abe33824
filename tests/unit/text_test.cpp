/*
 * Tests the fixed-size text helpers from helpers.h: number_to_text, join, substring and
 * format_width. Each helper except number_to_text returns its text in a unique_ptr<char[]>, which
 * text() reads as a C string, and results longer than 255 characters must come back cut at 255.
 * Boundary cases lean on heap buffers of exact size so the address sanitizer catches any read or
 * write past them. For values too long to write out, printed() makes the reference by running the
 * same conversion through vsnprintf and cutting it to 255.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "helpers/helpers.h"

namespace {

// The 32-bit extremes feed every boundary case below: the smallest and largest numbers, widths,
// counts and decimals counts.
constexpr std::int32_t int_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int_max = std::numeric_limits<std::int32_t>::max();

// A result as a string; reading it runs past the 256 bytes (caught by the address sanitizer) if
// the text is not terminated inside them.
std::string text(const std::unique_ptr<char[]>& result) {
    // Stops at the first terminator, so a result holding an inner '\0' must be compared byte by
    // byte instead.
    return std::string(result.get());
}

std::string spaces(std::size_t n) {
    return std::string(n, ' ');
}

// What printf writes without any bound, cut at 255 characters: the reference for values whose
// digits are impractical to write out.
std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The format attribute above lets the compiler check each call's arguments against its format, as
// for printf.
std::string printed(const char* format, ...) {
    // 4096 bytes covers the longest reference used here, the 1202 characters of "%.1200f" applied
    // to 3.14159.
    std::vector<char> big(4096);
    va_list args;
    va_start(args, format);
    // vsnprintf returns the full length it wanted to write, so the next check fails rather than
    // hiding a reference silently cut by this buffer.
    const int n = std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    EXPECT_GE(n, 0);
    EXPECT_LT(n, static_cast<int>(big.size()));
    // Cut at 255 to match the helpers' limit.
    return std::string(big.data()).substr(0, 255);
}

// got is already computed when the case list is built, so each helper runs once per case.
struct Case {
    const char* what;
    std::string got;
    std::string expected;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // what is printed with a failure, naming the case among many in one list.
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
}

// A twelve-byte buffer fits the longest 32-bit decimal, "-2147483648", with its terminator.
TEST(NumberToText, DecimalFormIntoTwelveBytes) {
    const struct {
        std::int32_t n;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {-7, "-7"},
        {42, "42"},
        {int_max, "2147483647"},
        {int_min, "-2147483648"},  // 11 characters and the terminator: the whole 12 bytes
    };
    for (const auto& c : cases) {
        // Exactly 12 bytes on the heap, so a write past them is caught.
        auto s = std::make_unique<char[]>(12);
        // Filling with 'x' means a missing terminator would show as trailing x's, or as a read
        // past the buffer.
        std::memset(s.get(), 'x', 12);
        number_to_text(c.n, s.get());
        EXPECT_STREQ(s.get(), c.expected) << c.n;
    }
}

TEST(Join, TextsAndCharacters) {
    check({
        {"two empty texts", text(join("", "")), ""},
        {"two texts", text(join("ab", "cd")), "abcd"},
        {"empty then text", text(join("", "cd")), "cd"},
        {"text then character", text(join("ab", 'c')), "abc"},
        {"empty then character", text(join("", 'c')), "c"},
        {"character then text", text(join('c', "ab")), "cab"},
        {"two characters", text(join('a', 'b')), "ab"},
        {"accented bytes pass", text(join("\xa0", '\xe7')), "\xa0\xe7"},
    });
}

// GCC 12 at -O3 warns that the string concatenation "c" + a255.substr(1) below may overlap
// (-Wrestrict), a known false positive of its inliner (GCC bug 105329); nothing overlaps.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
TEST(Join, OverlongResultsAreCutAt255) {
    const std::string a200(200, 'a');
    const std::string b200(200, 'b');
    const std::string a255(255, 'a');
    const std::string long_text(100000, 'z');
    // With a 255-character limit, 200 a's leave room for only 55 b's; 255 a's leave none, so a
    // second text or character is dropped.
    check({
        {"200 + 200", text(join(a200.c_str(), b200.c_str())), a200 + std::string(55, 'b')},
        {"255 + 0", text(join(a255.c_str(), "")), a255},
        {"255 + 1", text(join(a255.c_str(), "b")), a255},
        {"254 + 1", text(join(a255.substr(1).c_str(), "b")), a255.substr(1) + "b"},
        {"255 + character", text(join(a255.c_str(), 'c')), a255},
        {"character + 255", text(join('c', a255.c_str())), "c" + a255.substr(1)},
        {"very long texts", text(join(long_text.c_str(), long_text.c_str())),
         long_text.substr(0, 255)},
    });
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(Substring, OneBasedPositionAndCount) {
    // Positions count from 1; a count of 0 or less gives an empty text, and the last case expects
    // the position to go unused once the count is negative.
    check({
        {"middle", text(substring("ABCDE", 2, 3)), "BCD"},
        {"from the start", text(substring("ABCDE", 1, 5)), "ABCDE"},
        {"last character", text(substring("ABCDE", 5, 1)), "E"},
        {"count 0", text(substring("ABCDE", 2, 0)), ""},
        {"negative count", text(substring("ABCDE", 2, -3)), ""},
        {"negative count, position not looked at", text(substring("ABCDE", int_min, int_min)), ""},
    });
}

TEST(Substring, CopiesPastATerminatorInsideTheRange) {
    const char source[] = {'A', 'B', '\0', 'C', 'D', 'E'};
    auto result = substring(source, 2, 4);
    // The copy takes the 4 bytes from position 2 whatever they hold, then adds a terminator, so 5
    // bytes are compared with memcmp.
    const char expected[] = {'B', '\0', 'C', 'D', '\0'};
    EXPECT_EQ(std::memcmp(result.get(), expected, sizeof expected), 0);
}

TEST(Substring, CountAbove255IsCutAt255) {
    // Exactly 255 characters and a terminator on the heap: reading more than 255 from position
    // 1 would be caught, and so would writing past the result's 256 bytes.
    const std::string source(255, 'q');
    auto storage = std::make_unique<char[]>(256);
    std::memcpy(storage.get(), source.c_str(), 256);
    // Every count of 255 or more, up to int_max, must stop at 255 characters, here all of the
    // source.
    for (const std::int32_t count : {255, 256, 1000, int_max}) {
        EXPECT_EQ(text(substring(storage.get(), 1, count)), source) << count;
    }
}

TEST(FormatWidth, TextsToAWidth) {
    // A positive width pads on the left, a negative one on the right, and a width below the text's
    // length leaves it whole; the percent case shows the text is never used as a format.
    check({
        {"right-aligned", text(format_width("ab", 5)), "   ab"},
        {"left-aligned", text(format_width("ab", -5)), "ab   "},
        {"narrower than the text", text(format_width("ab", 1)), "ab"},
        {"narrower, left", text(format_width("ab", -1)), "ab"},
        {"exact width", text(format_width("abc", 3)), "abc"},
        {"width 0", text(format_width("ab", 0)), "ab"},
        {"empty text", text(format_width("", 3)), "   "},
        {"empty text, width 0", text(format_width("", 0)), ""},
        {"a percent sign is no conversion", text(format_width("%d%s", 5)), " %d%s"},
    });
}

TEST(FormatWidth, IntegersToAWidth) {
    check({
        {"right-aligned", text(format_width(42, 5)), "   42"},
        {"left-aligned", text(format_width(42, -5)), "42   "},
        {"negative number", text(format_width(-42, 5)), "  -42"},
        {"width 0", text(format_width(42, 0)), "42"},
        {"width 0 does not pad with zeros", text(format_width(-7, 0)), "-7"},
        {"narrower than the number", text(format_width(12345, 2)), "12345"},
        {"smallest number", text(format_width(int_min, 12)), " -2147483648"},
    });
}

TEST(FormatWidth, RealsToAWidthAndDecimals) {
    // Without a decimals count the real gets six decimals; a negative count, even int_min, gives
    // the same.
    check({
        {"six decimals, exactly eight", text(format_width(3.14159, 8)), "3.141590"},
        {"six decimals, right-aligned", text(format_width(3.14159, 10)), "  3.141590"},
        {"six decimals, left-aligned", text(format_width(3.14159, -10)), "3.141590  "},
        {"six decimals, width 0", text(format_width(-0.5, 0)), "-0.500000"},
        {"two decimals", text(format_width(3.14159, 8, 2)), "    3.14"},
        {"two decimals, left-aligned", text(format_width(3.14159, -8, 2)), "3.14    "},
        {"rounded", text(format_width(2.71828, 0, 3)), "2.718"},
        {"rounded up", text(format_width(0.996, 5, 2)), " 1.00"},
        {"no decimals", text(format_width(3.14159, 0, 0)), "3"},
        {"no decimals, width", text(format_width(3.7, 3, 0)), "  4"},
        {"many decimals", text(format_width(1.0, 0, 10)), "1.0000000000"},
        // The caller's part; it counts as no decimals count given.
        {"negative decimals", text(format_width(3.14159, 8, -1)), "3.141590"},
        {"most negative decimals", text(format_width(3.14159, 0, int_min)), "3.141590"},
    });
}

TEST(FormatWidth, WidthsBeyondTheBufferGiveTheCutResult) {
    // Padding counts toward the 255-character limit: "ab" at width 256 is 254 spaces then "ab",
    // cut after the "a"; at width 300 the first 255 characters are all spaces; at -300 it is "ab"
    // and 253 spaces.
    check({
        {"text, 256 right", text(format_width("ab", 256)), spaces(254) + "a"},
        {"text, 300 right", text(format_width("ab", 300)), spaces(255)},
        {"text, 300 left", text(format_width("ab", -300)), "ab" + spaces(253)},
        {"text, largest width", text(format_width("ab", int_max)), spaces(255)},
        {"text, smallest width", text(format_width("ab", int_min)), "ab" + spaces(253)},
        {"integer, 256 right", text(format_width(42, 256)), spaces(254) + "4"},
        {"integer, largest width", text(format_width(42, int_max)), spaces(255)},
        {"integer, smallest width", text(format_width(-42, int_min)), "-42" + spaces(252)},
        {"real, largest width", text(format_width(3.5, int_max)), spaces(255)},
        {"real, smallest width", text(format_width(3.5, int_min, 1)), "3.5" + spaces(252)},
    });
}

// With width 1100, 1000 t's get 100 spaces before them, and the cut leaves 155 t's.
TEST(FormatWidth, LongTextsAndHugeRealsAreCutAt255) {
    const std::string long_text(1000, 't');
    check({
        {"long text, no width", text(format_width(long_text.c_str(), 0)), long_text.substr(0, 255)},
        {"long text, width below its length", text(format_width(long_text.c_str(), 900)),
         long_text.substr(0, 255)},
        {"long text, width above its length", text(format_width(long_text.c_str(), 1100)),
         spaces(100) + long_text.substr(0, 155)},
        {"long text, far wider", text(format_width(long_text.c_str(), 5000)), spaces(255)},
        {"long text, left", text(format_width(long_text.c_str(), -5000)), long_text.substr(0, 255)},
        {"largest real", text(format_width(1.7976931348623157e308, 0)),
         printed("%f", 1.7976931348623157e308)},
        {"largest real, 400 wide", text(format_width(1e308, 400)), printed("%400f", 1e308)},
        {"largest real, 600 wide", text(format_width(-1e308, 600, 2)), printed("%600.2f", -1e308)},
    });
}

// The pi value with 2000 decimals is 2002 characters, so width 2100 adds 98 spaces and keeps 157
// of its characters, while width 2300 adds 298 and keeps only spaces.
TEST(FormatWidth, DecimalsCountsBeyondTheBufferGiveTheCutResult) {
    // Past the 1074th decimal a double's expansion is only zeros, so any larger count gives
    // the same first 255 characters as 1200 decimals.
    const std::string pi_digits = printed("%.1200f", 3.14159);
    // 4.9e-324 has nonzero digits far out, so any cut of its expansion still shows digits, unlike
    // 1e-300, whose first nonzero digit sits at decimal 300, past the 253 zeros after "0." that
    // fit.
    const std::string tiny_digits = printed("%.1200f", 4.9e-324);  // the smallest double
    check({
        {"2000 decimals", text(format_width(3.14159, 0, 2000)), pi_digits},
        {"largest count", text(format_width(3.14159, 0, int_max)), pi_digits},
        {"largest count, largest width", text(format_width(3.14159, int_max, int_max)), pi_digits},
        {"smallest double, largest count", text(format_width(4.9e-324, 0, int_max)), tiny_digits},
        {"tiny value is zeros this far", text(format_width(1e-300, 0, int_max)),
         "0." + std::string(253, '0')},
        {"width below the length", text(format_width(3.14159, 1500, 2000)), pi_digits},
        {"width above the length by 98", text(format_width(3.14159, 2100, 2000)),
         spaces(98) + pi_digits.substr(0, 157)},
        {"width above the length by 298", text(format_width(3.14159, 2300, 2000)), spaces(255)},
        {"left-aligned", text(format_width(3.14159, -3000, 2000)), pi_digits},
    });
}

}  // namespace
