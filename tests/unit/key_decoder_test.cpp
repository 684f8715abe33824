#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Codes = std::vector<std::uint8_t>;

struct Case {
    const char* name;
    std::string bytes;
    Codes codes;
};

// What terminals send, and the console codes that must come out.
const Case cases[] = {
    // Keys with a character.
    {"letter", "a", {'a'}},
    {"Enter", "\r", {13}},
    {"Ctrl+C", "\x03", {3}},
    {"Backspace as DEL", "\x7f", {8}},
    {"Backspace as BS", "\x08", {8}},
    {"Tab", "\t", {9}},
    {"NUL from Ctrl+Space", std::string(1, '\0'), {0, 3}},
    {"byte above 127 passes", "\xa7", {0xA7}},
    {"lone Esc", "\x1b", {27}},
    {"two Esc", "\x1b\x1b", {27, 27}},
    {"Esc then letter", "\x1bx", {27, 'x'}},
    // Cursor keys, normal and application mode.
    {"Up", "\x1b[A", {224, 72}},
    {"Down", "\x1b[B", {224, 80}},
    {"Right", "\x1b[C", {224, 77}},
    {"Left", "\x1b[D", {224, 75}},
    {"Up app", "\x1bOA", {224, 72}},
    {"Down app", "\x1bOB", {224, 80}},
    {"Shift+Up", "\x1b[1;2A", {224, 72}},
    {"Ctrl+Up", "\x1b[1;5A", {224, 141}},
    {"Ctrl+Down", "\x1b[1;5B", {224, 145}},
    {"Alt+Up", "\x1b[1;3A", {0, 152}},
    {"Alt+Down", "\x1b[1;3B", {0, 160}},
    {"Ctrl+Shift+Up", "\x1b[1;6A", {224, 141}},
    {"rxvt Shift+Up", "\x1b[a", {224, 72}},
    {"rxvt Ctrl+Down", "\x1bOb", {224, 145}},
    // Home and End in their variants.
    {"Home CSI H", "\x1b[H", {224, 71}},
    {"Home SS3 H", "\x1bOH", {224, 71}},
    {"Home 1~", "\x1b[1~", {224, 71}},
    {"Home 7~", "\x1b[7~", {224, 71}},
    {"End CSI F", "\x1b[F", {224, 79}},
    {"End SS3 F", "\x1bOF", {224, 79}},
    {"End 4~", "\x1b[4~", {224, 79}},
    {"End 8~", "\x1b[8~", {224, 79}},
    {"Ctrl+Home", "\x1b[1;5H", {224, 119}},
    // Editing block.
    {"Insert", "\x1b[2~", {224, 82}},
    {"Delete", "\x1b[3~", {224, 83}},
    {"Page Up", "\x1b[5~", {224, 73}},
    {"Page Down", "\x1b[6~", {224, 81}},
    {"Ctrl+Delete", "\x1b[3;5~", {224, 147}},
    {"rxvt Ctrl+Insert", "\x1b[2^", {224, 146}},
    {"rxvt Shift+Delete", "\x1b[3$", {224, 83}},
    // Function keys: xterm, rxvt and the Linux console.
    {"F1 xterm", "\x1bOP", {0, 59}},
    {"F2 xterm", "\x1bOQ", {0, 60}},
    {"F3 xterm", "\x1bOR", {0, 61}},
    {"F4 xterm", "\x1bOS", {0, 62}},
    {"F1 rxvt", "\x1b[11~", {0, 59}},
    {"F4 rxvt", "\x1b[14~", {0, 62}},
    {"F5", "\x1b[15~", {0, 63}},
    {"F6", "\x1b[17~", {0, 64}},
    {"F7", "\x1b[18~", {0, 65}},
    {"F8", "\x1b[19~", {0, 66}},
    {"F9", "\x1b[20~", {0, 67}},
    {"F10", "\x1b[21~", {0, 68}},
    {"F11", "\x1b[23~", {224, 133}},
    {"F12", "\x1b[24~", {224, 134}},
    {"F1 Linux", "\x1b[[A", {0, 59}},
    {"F5 Linux", "\x1b[[E", {0, 63}},
    {"Shift+F1", "\x1b[1;2P", {0, 84}},
    {"Ctrl+F7", "\x1b[18;5~", {0, 100}},
    {"Alt+F12", "\x1b[24;3~", {224, 140}},
    {"Shift+F1 old xterm", "\x1bO2P", {0, 84}},
    {"Shift+F3 is CSI 1;2R", "\x1b[1;2R", {0, 86}},
    {"Shift+Tab", "\x1b[Z", {0, 15}},
    // Keypad in application mode.
    {"keypad Enter", "\x1bOM", {13}},
    {"keypad 5", "\x1bOu", {'5'}},
    {"keypad plus", "\x1bOk", {'+'}},
    // Unknown and cut-off sequences are swallowed whole.
    {"unknown final", "\x1b[1;5X", {}},
    {"unknown tilde number", "\x1b[99~", {}},
    {"huge tilde number", "\x1b[99999999999~", {}},
    {"private marker", "\x1b[?1;2c", {}},
    {"focus in", "\x1b[I", {}},
    {"keypad 5 without mode", "\x1b[E", {}},
    {"unknown SS3", "\x1bOz", {}},
    {"unknown Linux F-key", "\x1b[[Z", {}},
    {"overlong sequence", "\x1b[" + std::string(200, '1') + "~", {}},
    {"cut-off CSI", "\x1b[", {}},
    {"cut-off parameters", "\x1b[1;5", {}},
    {"cut-off SS3", "\x1bO", {}},
    {"cut-off Linux F-key", "\x1b[[", {}},
    {"unknown then key", "\x1b[1;5Xq", {'q'}},
    {"control byte ends a sequence", "\x1b[1\r", {13}},
    {"Esc inside a sequence starts another", "\x1b[1\x1b[B", {224, 80}},
    {"cursor report elsewhere is no key", "\x1b[12;40R", {}},
    // Several keys in a row.
    {"burst of Down", "\x1b[B\x1b[B\x1b[B", {224, 80, 224, 80, 224, 80}},
    {"Up then letter", "\x1b[Ah", {224, 72, 'h'}},
};

TEST(KeyDecoder, Table) {
    for (const Case& c : cases) {
        EXPECT_EQ(platform::decode_all(c.bytes), c.codes) << c.name;
    }
}

TEST(KeyDecoder, F7DeliversZeroThen65) {
    EXPECT_EQ(platform::decode_all("\x1b[18~"), (Codes{0, 65}));
}

TEST(KeyDecoder, PendingUntilKeyCompleteThenTimeoutGivesEsc) {
    platform::KeyDecoder d;
    EXPECT_EQ(platform::decode_byte(d, 0x1b).kind, platform::DecodeKind::pending);
    EXPECT_TRUE(platform::decode_pending(d));
    EXPECT_EQ(platform::decode_byte(d, '[').kind, platform::DecodeKind::pending);
    const platform::DecodeResult up = platform::decode_byte(d, 'A');
    EXPECT_EQ(up.kind, platform::DecodeKind::key);
    EXPECT_FALSE(platform::decode_pending(d));

    EXPECT_EQ(platform::decode_byte(d, 0x1b).kind, platform::DecodeKind::pending);
    const platform::DecodeResult esc = platform::decode_timeout(d);
    ASSERT_EQ(esc.kind, platform::DecodeKind::key);
    ASSERT_EQ(esc.count, 1);
    EXPECT_EQ(esc.codes[0], 27);
    EXPECT_FALSE(platform::decode_pending(d));
    // Nothing started: a timeout yields nothing.
    EXPECT_EQ(platform::decode_timeout(d).kind, platform::DecodeKind::pending);
}

TEST(KeyDecoder, CursorReportCarriesPosition) {
    platform::KeyDecoder d;
    platform::DecodeResult r;
    for (const char c : std::string("\x1b[12;40R")) {
        r = platform::decode_byte(d, static_cast<std::uint8_t>(c));
    }
    ASSERT_EQ(r.kind, platform::DecodeKind::cursor_report);
    EXPECT_EQ(r.row, 12);
    EXPECT_EQ(r.column, 40);
    EXPECT_EQ(r.count, 0);
}

TEST(KeyDecoder, Utf8SequencesComeAsOneCharacter) {
    const struct {
        const char* name;
        std::string bytes;
        Codes codes;
    } utf8_cases[] = {
        {"two-byte letter", "\xc5\x99", {0xC5, 0x99}},
        {"three-byte euro", "\xe2\x82\xac", {0xE2, 0x82, 0xAC}},
        {"stray continuation", "\x99", {0x99}},
        {"broken then ASCII",
         "\xc5"
         "a",
         {0xC5, 'a'}},
        {"cut off", "\xe2\x82", {0xE2, 0x82}},
    };
    for (const auto& c : utf8_cases) {
        EXPECT_EQ(platform::decode_all(c.bytes, true), c.codes) << c.name;
    }
    // Where the text is returned as a unit, it is one result with all its bytes.
    platform::KeyDecoder d;
    d.utf8 = true;
    EXPECT_EQ(platform::decode_byte(d, 0xC5).kind, platform::DecodeKind::pending);
    const platform::DecodeResult r = platform::decode_byte(d, 0x99);
    EXPECT_EQ(r.kind, platform::DecodeKind::text);
    EXPECT_EQ(r.count, 2);
}

}  // namespace
