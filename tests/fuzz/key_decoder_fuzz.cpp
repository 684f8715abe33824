// The key decoder fed arbitrary terminal bytes, with pauses (timeouts) at arbitrary places.
//
// Input: a flags byte, then the terminal's bytes. Flags bit 0: the terminal speaks UTF-8.
// Flags bit 1: the bytes come in pairs (byte, pause), and an odd pause byte means the input
// pauses after that byte long enough for decode_timeout().
//
// What must hold for every input:
// - a key is one code, or a prefix 0 or 224 and one more code; nothing else ever has codes
//   except a multi-byte character (UTF-8 only: 1 to 4 bytes of 0x80 and above) and a cursor
//   report (the key it also is, or none);
// - a byte is fed again at most once, and the decoder's collected length never passes its buffer;
// - "pending" leaves the decoder inside a sequence, every other result leaves it at rest, and
//   a timeout always brings it to rest;
// - at rest, a byte 0x01..0x7E other than Esc is the key of that byte;
// - without an Esc in the input nothing is swallowed: every byte comes out, in order.
// The same bytes as a line typed at the terminal, through the typed-line filter, handed over in
// pieces that end where the input pauses:
// - no Esc is left, and what is left is the input with bytes taken out (and a keypad key's
//   character put in for its sequence), the same however the line is cut into pieces;
// - without an Esc in the input every byte is left, in order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/typed_line.h"

namespace {

using platform::DecodeKind;
using platform::DecodeResult;
using platform::KeyDecoder;

// A broken invariant: the line that found it, then the crash that makes libFuzzer keep the input.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

void check_result(const KeyDecoder& d, const DecodeResult& r, bool after_pause) {
    check(d.length <= sizeof d.seq);
    switch (r.kind) {
        case DecodeKind::key:
            check(r.count == 1 || r.count == 2);
            if (r.count == 2) {
                check(r.codes[0] == 0 || r.codes[0] == 224);
            }
            break;
        case DecodeKind::text:
            check(d.utf8);
            check(r.count >= 1 && r.count <= 4);
            for (std::uint8_t i = 0; i < r.count; ++i) {
                check(r.codes[i] >= 0x80);
            }
            break;
        case DecodeKind::cursor_report:
            check(r.count == 0 || (r.count == 2 && (r.codes[0] == 0 || r.codes[0] == 224)));
            check(r.row >= 0 && r.column >= 0);
            break;
        case DecodeKind::pending:
        case DecodeKind::ignored:
            check(r.count == 0);
            break;
    }
    check(platform::decode_pending(d) == (r.kind == DecodeKind::pending && !after_pause));
}

void take(const DecodeResult& r, std::vector<std::uint8_t>& out) {
    if (r.kind == DecodeKind::key || r.kind == DecodeKind::text ||
        r.kind == DecodeKind::cursor_report) {
        out.insert(out.end(), r.codes, r.codes + r.count);
    }
}

void feed(KeyDecoder& d, std::uint8_t byte, std::vector<std::uint8_t>& out) {
    const bool at_rest = !platform::decode_pending(d);
    DecodeResult r = platform::decode_byte(d, byte);
    check_result(d, r, false);
    if (at_rest && byte >= 0x01 && byte <= 0x7E && byte != 0x1B) {
        check(r.kind == DecodeKind::key && r.count == 1 && r.codes[0] == byte && !r.refeed);
    }
    take(r, out);
    if (r.refeed) {
        r = platform::decode_byte(d, byte);
        check_result(d, r, false);
        check(!r.refeed);
        take(r, out);
    }
}

void pause(KeyDecoder& d, std::vector<std::uint8_t>& out) {
    const DecodeResult r = platform::decode_timeout(d);
    check_result(d, r, true);
    check(!r.refeed);
    check(!platform::decode_pending(d) && d.length == 0 && d.needed == 0 && !d.overflow);
    take(r, out);
}

// The typed line, whole and in the pieces that end at the given places.
void check_typed_line(const std::vector<std::uint8_t>& in, const std::vector<std::size_t>& cuts) {
    const std::string_view line(reinterpret_cast<const char*>(in.data()), in.size());
    std::string whole;
    platform::TypedLineFilter one;
    one.take(line, whole);
    one.end();
    std::string pieces;
    platform::TypedLineFilter many;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        many.take(line.substr(from, cut - from), pieces);
        from = cut;
    }
    many.take(line.substr(from), pieces);
    many.end();
    check(whole == pieces);
    check(whole.find('\x1b') == std::string::npos);
    if (line.find('\x1b') == std::string_view::npos) {
        check(whole == line);
    }
    // Bytes are only taken out: a keypad key's sequence alone leaves a byte that was not
    // there, and that byte is printable. So the bytes that are not are in the input, in order.
    std::size_t at = 0;
    for (const char c : whole) {
        if (c >= 0x20 && c < 0x7F) {
            continue;
        }
        at = line.find(c, at);
        check(at != std::string_view::npos);
        ++at;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    KeyDecoder d;
    d.utf8 = (data[0] & 1) != 0;
    const bool pauses = (data[0] & 2) != 0;
    const std::size_t step = pauses ? 2 : 1;

    std::vector<std::uint8_t> in;
    std::vector<std::uint8_t> out;
    std::vector<std::size_t> cuts;
    for (std::size_t i = 1; i + step - 1 < size; i += step) {
        in.push_back(data[i]);
        feed(d, data[i], out);
        if (pauses && (data[i + 1] & 1) != 0) {
            pause(d, out);
            cuts.push_back(in.size());
        }
    }
    pause(d, out);
    check_typed_line(in, cuts);

    if (std::find(in.begin(), in.end(), 0x1B) == in.end()) {
        std::vector<std::uint8_t> expected;
        for (const std::uint8_t b : in) {
            if (b == 0x7F) {
                expected.push_back(8);  // Backspace
            } else if (b == 0x00) {
                expected.push_back(0);  // Ctrl+Space: a key without a character
                expected.push_back(3);
            } else {
                expected.push_back(b);
            }
        }
        check(out == expected);
    }
    return 0;
}
