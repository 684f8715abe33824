#include "platform/key_decoder.h"

#include <cstddef>

namespace platform {
namespace {

// ---- The console's codes for keys without a character ------------------------------------
enum Key : std::uint8_t {
    up,
    down,
    right,
    left,
    home,
    end,
    insert,
    del,
    page_up,
    page_down,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    key_count
};

enum Modifier : std::uint8_t { plain, shift, ctrl, alt };

struct KeyCodes {
    std::uint8_t prefix;      // with no modifier, Shift or Ctrl
    std::uint8_t alt_prefix;  // with Alt
    std::uint8_t code[4];     // plain, Shift, Ctrl, Alt
};

constexpr KeyCodes key_codes[key_count] = {
    {224, 0, {72, 72, 141, 152}},      // up
    {224, 0, {80, 80, 145, 160}},      // down
    {224, 0, {77, 77, 116, 157}},      // right
    {224, 0, {75, 75, 115, 155}},      // left
    {224, 0, {71, 71, 119, 151}},      // home
    {224, 0, {79, 79, 117, 159}},      // end
    {224, 0, {82, 82, 146, 162}},      // insert
    {224, 0, {83, 83, 147, 163}},      // delete
    {224, 0, {73, 73, 132, 153}},      // page up
    {224, 0, {81, 81, 118, 161}},      // page down
    {0, 0, {59, 84, 94, 104}},         // F1
    {0, 0, {60, 85, 95, 105}},         // F2
    {0, 0, {61, 86, 96, 106}},         // F3
    {0, 0, {62, 87, 97, 107}},         // F4
    {0, 0, {63, 88, 98, 108}},         // F5
    {0, 0, {64, 89, 99, 109}},         // F6
    {0, 0, {65, 90, 100, 110}},        // F7
    {0, 0, {66, 91, 101, 111}},        // F8
    {0, 0, {67, 92, 102, 112}},        // F9
    {0, 0, {68, 93, 103, 113}},        // F10
    {224, 224, {133, 135, 137, 139}},  // F11
    {224, 224, {134, 136, 138, 140}},  // F12
};

// ---- What terminals send ------------------------------------------------------------------
// xterm family:    CSI A/B/C/D arrows, CSI H/F Home/End, SS3 A-D and SS3 H/F in application
//                  cursor mode, SS3 P-S F1-F4, CSI n~ for the editing keys and F5-F12, and the
//                  modifier as a second parameter: CSI 1;5A is Ctrl+Up, CSI 15;2~ Shift+F5.
// vt220/Linux:     CSI 1~ Home, CSI 4~ End, CSI [A-E F1-F5 on the Linux console.
// rxvt:            CSI 7~ Home, CSI 8~ End, CSI 11~-15~ F1-F5, the modifier as the final
//                  ($ Shift, ^ Ctrl, @ Ctrl+Shift), CSI a-d Shift+arrows, SS3 a-d Ctrl+arrows.
// Where CSI is ESC [ and SS3 is ESC O.

constexpr std::uint8_t no_key = 0xFF;

struct LetterKey {
    char letter;
    std::uint8_t key;
};

// Finals of CSI 1;m X and SS3 X.
constexpr LetterKey letter_keys[] = {
    {'A', up},  {'B', down}, {'C', right}, {'D', left}, {'H', home},
    {'F', end}, {'P', f1},   {'Q', f2},    {'R', f3},   {'S', f4},
};

// Numbers of CSI n ~.
constexpr std::uint8_t tilde_keys[] = {
    no_key, home, insert, del, end, page_up, page_down, home, end, no_key,  // 0-9
    no_key, f1,   f2,     f3,  f4,  f5,      no_key,    f6,   f7,  f8,      // 10-19
    f9,     f10,  no_key, f11, f12,                                         // 20-24
};

// Keypad keys in application mode (SS3 j .. y, M and X) give their characters.
constexpr char keypad_chars[] = "*+,-./0123456789";  // SS3 j .. y

enum State : std::uint8_t { ground, escape, csi, ss3, linux_fkey, utf8_sequence };

DecodeResult result(DecodeKind kind) {
    DecodeResult r;
    r.kind = kind;
    return r;
}

DecodeResult one_code(std::uint8_t code) {
    DecodeResult r = result(DecodeKind::key);
    r.count = 1;
    r.codes[0] = code;
    return r;
}

DecodeResult two_codes(std::uint8_t prefix, std::uint8_t code) {
    DecodeResult r = result(DecodeKind::key);
    r.count = 2;
    r.codes[0] = prefix;
    r.codes[1] = code;
    return r;
}

DecodeResult key_result(std::uint8_t key, Modifier modifier) {
    if (key >= key_count) {
        return result(DecodeKind::ignored);
    }
    const KeyCodes& k = key_codes[key];
    return two_codes(modifier == alt ? k.alt_prefix : k.prefix, k.code[modifier]);
}

// The xterm modifier parameter is 1 + a bit set: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta. The console
// has one code per key for each of Shift, Ctrl and Alt; when several are held, Ctrl wins over
// Alt and Alt over Shift.
Modifier xterm_modifier(std::int32_t parameter) {
    if (parameter < 2) {
        return plain;
    }
    const std::int32_t bits = parameter - 1;
    if (bits & 4) {
        return ctrl;
    }
    if (bits & 10) {
        return alt;
    }
    return (bits & 1) ? shift : plain;
}

std::uint8_t letter_key(std::uint8_t letter) {
    for (const LetterKey& k : letter_keys) {
        if (static_cast<std::uint8_t>(k.letter) == letter) {
            return k.key;
        }
    }
    return no_key;
}

void reset(KeyDecoder& d) {
    d.state = ground;
    d.length = 0;
    d.needed = 0;
    d.overflow = false;
}

// Parameters of a CSI sequence: up to two numbers separated by ';'. False for anything else
// (private markers, sub-parameters, more numbers, or a sequence too long to keep).
bool csi_numbers(const KeyDecoder& d, std::int32_t& first, std::int32_t& second, int& given) {
    first = 0;
    second = 0;
    given = 0;
    if (d.overflow) {
        return false;
    }
    std::int32_t* target = &first;
    for (std::size_t i = 0; i < d.length; ++i) {
        const std::uint8_t c = d.seq[i];
        if (c >= '0' && c <= '9') {
            if (*target > 9999) {
                return false;
            }
            *target = *target * 10 + (c - '0');
            given = given == 0 ? 1 : given;
        } else if (c == ';' && target == &first) {
            target = &second;
            given = 2;
        } else {
            return false;
        }
    }
    return true;
}

DecodeResult finish_csi(const KeyDecoder& d, std::uint8_t final_byte) {
    std::int32_t first = 0;
    std::int32_t second = 0;
    int given = 0;
    if (!csi_numbers(d, first, second, given)) {
        return result(DecodeKind::ignored);
    }
    switch (final_byte) {
        case '~':
            return first < static_cast<std::int32_t>(sizeof tilde_keys)
                       ? key_result(tilde_keys[first], xterm_modifier(second))
                       : result(DecodeKind::ignored);
        case '$':
        case '^':
        case '@':
            if (first >= static_cast<std::int32_t>(sizeof tilde_keys) || given == 2) {
                return result(DecodeKind::ignored);
            }
            return key_result(tilde_keys[first], final_byte == '$' ? shift : ctrl);
        case 'a':
            return key_result(up, shift);
        case 'b':
            return key_result(down, shift);
        case 'c':
            return key_result(right, shift);
        case 'd':
            return key_result(left, shift);
        case 'Z':
            return two_codes(0, 15);  // Shift+Tab
        case 'R':
            if (given == 2) {
                DecodeResult r = first == 1 ? key_result(f3, xterm_modifier(second))
                                            : result(DecodeKind::ignored);
                r.kind = DecodeKind::cursor_report;
                r.row = first;
                r.column = second;
                return r;
            }
            break;
        default:
            break;
    }
    return key_result(letter_key(final_byte), xterm_modifier(given == 2 ? second : first));
}

DecodeResult finish_ss3(const KeyDecoder& d, std::uint8_t final_byte) {
    std::int32_t modifier = 0;
    for (std::size_t i = 0; i < d.length; ++i) {
        modifier = modifier * 10 + (d.seq[i] - '0');
    }
    if (final_byte >= 'j' && final_byte <= 'y') {
        return one_code(static_cast<std::uint8_t>(keypad_chars[final_byte - 'j']));
    }
    switch (final_byte) {
        case 'M':
            return one_code(13);
        case 'X':
            return one_code('=');
        case 'a':
            return key_result(up, ctrl);
        case 'b':
            return key_result(down, ctrl);
        case 'c':
            return key_result(right, ctrl);
        case 'd':
            return key_result(left, ctrl);
        default:
            return key_result(letter_key(final_byte), xterm_modifier(modifier));
    }
}

void collect(KeyDecoder& d, std::uint8_t byte) {
    if (d.length < sizeof d.seq) {
        d.seq[d.length++] = byte;
    } else {
        d.overflow = true;
    }
}

DecodeResult text_result(KeyDecoder& d) {
    DecodeResult r = result(DecodeKind::text);
    r.count = d.length;
    for (std::size_t i = 0; i < d.length; ++i) {
        r.codes[i] = d.seq[i];
    }
    reset(d);
    return r;
}

// Bytes after the lead byte of a UTF-8 sequence, or -1 when it cannot lead one.
int utf8_continuations(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 1;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 2;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 3;
    }
    return -1;
}

DecodeResult ground_byte(KeyDecoder& d, std::uint8_t byte) {
    switch (byte) {
        case 0x1B:
            d.state = escape;
            return result(DecodeKind::pending);
        case 0x7F:
            return one_code(8);  // Backspace sends DEL on most terminals
        case 0x00:
            return two_codes(0, 3);  // Ctrl+Space / Ctrl+@
        default:
            break;
    }
    if (d.utf8 && byte >= 0x80) {
        const int more = utf8_continuations(byte);
        d.seq[0] = byte;
        d.length = 1;
        if (more < 0) {
            return text_result(d);
        }
        d.needed = static_cast<std::uint8_t>(more);
        d.state = utf8_sequence;
        return result(DecodeKind::pending);
    }
    return one_code(byte);
}

bool digits_only(const KeyDecoder& d) {
    for (std::size_t i = 0; i < d.length; ++i) {
        if (d.seq[i] < '0' || d.seq[i] > '9') {
            return false;
        }
    }
    return d.length > 0 && !d.overflow;
}

DecodeResult sequence_byte(KeyDecoder& d, std::uint8_t byte) {
    // A control byte cannot be part of a sequence: the sequence is dropped and the byte starts
    // what comes next (an Esc starts a new sequence).
    if (byte < 0x20 || byte == 0x7F) {
        reset(d);
        DecodeResult r = result(DecodeKind::ignored);
        r.refeed = true;
        return r;
    }
    const State state = static_cast<State>(d.state);
    if (state == linux_fkey) {
        reset(d);
        return (byte >= 'A' && byte <= 'E') ? key_result(f1 + (byte - 'A'), plain)
                                            : result(DecodeKind::ignored);
    }
    if (state == ss3) {
        if (byte >= '0' && byte <= '9' && d.length < 2) {
            collect(d, byte);
            return result(DecodeKind::pending);
        }
        DecodeResult r = finish_ss3(d, byte);
        reset(d);
        return r;
    }
    // CSI: parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, then one final byte.
    if (byte == '[' && d.length == 0) {
        d.state = linux_fkey;
        return result(DecodeKind::pending);
    }
    // rxvt ends Shift+key sequences with '$', which is otherwise an intermediate byte.
    if (byte >= 0x20 && byte <= 0x3F && !(byte == '$' && digits_only(d))) {
        collect(d, byte);
        return result(DecodeKind::pending);
    }
    DecodeResult r = byte <= 0x7E ? finish_csi(d, byte) : result(DecodeKind::ignored);
    reset(d);
    return r;
}

}  // namespace

DecodeResult decode_byte(KeyDecoder& d, std::uint8_t byte) {
    switch (static_cast<State>(d.state)) {
        case ground:
            return ground_byte(d, byte);
        case escape:
            if (byte == '[') {
                d.state = csi;
                return result(DecodeKind::pending);
            }
            if (byte == 'O') {
                d.state = ss3;
                return result(DecodeKind::pending);
            }
            {
                // Esc followed by anything else (Alt+letter, a second Esc) is an Esc, and the
                // byte is the next key.
                reset(d);
                DecodeResult r = one_code(27);
                r.refeed = true;
                return r;
            }
        case utf8_sequence:
            if (byte >= 0x80 && byte <= 0xBF) {
                d.seq[d.length++] = byte;
                if (--d.needed == 0) {
                    return text_result(d);
                }
                return result(DecodeKind::pending);
            } else {
                DecodeResult r = text_result(d);  // broken sequence: its bytes so far
                r.refeed = true;
                return r;
            }
        default:
            return sequence_byte(d, byte);
    }
}

DecodeResult decode_timeout(KeyDecoder& d) {
    const State state = static_cast<State>(d.state);
    if (state == ground) {
        return result(DecodeKind::pending);
    }
    if (state == escape) {
        reset(d);
        return one_code(27);
    }
    if (state == utf8_sequence) {
        return text_result(d);
    }
    reset(d);
    return result(DecodeKind::ignored);
}

bool decode_pending(const KeyDecoder& d) {
    return d.state != ground;
}

std::vector<std::uint8_t> decode_all(std::string_view bytes, bool utf8) {
    KeyDecoder d;
    d.utf8 = utf8;
    std::vector<std::uint8_t> codes;
    auto take = [&codes](const DecodeResult& r) {
        if (r.kind == DecodeKind::key || r.kind == DecodeKind::text ||
            r.kind == DecodeKind::cursor_report) {
            codes.insert(codes.end(), r.codes, r.codes + r.count);
        }
    };
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        DecodeResult r = decode_byte(d, byte);
        take(r);
        while (r.refeed) {
            r = decode_byte(d, byte);
            take(r);
        }
    }
    take(decode_timeout(d));
    return codes;
}

}  // namespace platform
