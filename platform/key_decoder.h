// Turns the bytes a terminal sends for key presses into the console's key codes: one code for a
// key with a character, a prefix (0 or 224) and a second code for a key without one.
//
// The decoder is a pure state machine fed one byte at a time, so it is tested without a
// terminal. The reader that owns it calls decode_timeout() when no further byte arrives within
// key_byte_gap_ms of the last one: a lone Esc is then delivered, and a cut-off sequence is
// dropped whole. A sequence it does not know is swallowed whole, never passed on as an Esc
// followed by stray characters.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// How long the bytes of one key may lie apart. Terminals send a key's bytes in one write, so
// only a slow link spreads them; a lone Esc is delivered this long after it arrives.
inline constexpr int key_byte_gap_ms = 25;

enum class DecodeKind : std::uint8_t {
    pending,        // the bytes so far begin a key; more are needed
    key,            // codes[0..count) are the codes of one key
    ignored,        // a sequence that makes no key was swallowed
    text,           // codes[0..count) are the bytes of one multi-byte character
    cursor_report,  // the terminal's answer to a cursor position query (row, column, 1-based)
};

struct DecodeResult {
    DecodeKind kind = DecodeKind::pending;
    std::uint8_t count = 0;
    std::uint8_t codes[4] = {};
    // For cursor_report; the same bytes may also be a key (Shift+F3 is CSI 1;2R), which is
    // then given in codes.
    std::int32_t row = 0;
    std::int32_t column = 0;
    // The byte just fed belongs to what follows, not to this result: feed it again.
    bool refeed = false;
};

struct KeyDecoder {
    bool utf8 = false;  // the terminal sends characters above 127 as UTF-8 sequences
    std::uint8_t state = 0;
    std::uint8_t length = 0;    // bytes collected in seq
    std::uint8_t needed = 0;    // continuation bytes still expected in a UTF-8 sequence
    bool overflow = false;      // a sequence longer than seq is being swallowed
    std::uint8_t seq[24] = {};  // parameter bytes of an escape sequence, or a UTF-8 sequence
};

DecodeResult decode_byte(KeyDecoder& decoder, std::uint8_t byte);
DecodeResult decode_timeout(KeyDecoder& decoder);
bool decode_pending(const KeyDecoder& decoder);

// The codes of every key in bytes, as if each byte had arrived in time and the input then paused.
// Multi-byte characters come out as their bytes. For tests and fuzzing.
std::vector<std::uint8_t> decode_all(std::string_view bytes, bool utf8 = false);

}  // namespace platform
