#include "platform/typed_line.h"

namespace platform {
namespace {

constexpr unsigned char esc = 0x1B;

// What a decoded key leaves in the line: the character of a key that gives a printable one.
void keep(const DecodeResult& r, std::string& text) {
    if (r.kind == DecodeKind::key && r.count == 1 && r.codes[0] >= 0x20 && r.codes[0] < 0x7F) {
        text += static_cast<char>(r.codes[0]);
    }
}

}  // namespace

void TypedLineFilter::take_byte(unsigned char byte, std::string& text) {
    for (;;) {
        if (!decode_pending(decoder_) && byte != esc) {
            text += static_cast<char>(byte);
            return;
        }
        const DecodeResult r = decode_byte(decoder_, byte);
        keep(r, text);
        if (!r.refeed) {
            return;
        }
        // The byte ended what came before it and begins what comes next.
    }
}

void TypedLineFilter::take(std::string_view bytes, std::string& text) {
    for (const char c : bytes) {
        take_byte(static_cast<unsigned char>(c), text);
    }
}

void TypedLineFilter::end() {
    (void)decode_timeout(decoder_);
}

}  // namespace platform
