#include "base/utf8_in_cp852.h"

#include <cstddef>

#include "base/cp852.h"

namespace {

bool is_continuation(unsigned char byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// The letter whose UTF-8 form is lead and next, when code page 852 has it.
bool is_cp852_letter(unsigned char lead, unsigned char next) {
    const char32_t c = (static_cast<char32_t>(lead & 0x1F) << 6) | (next & 0x3F);
    if (c < 0xC0 || c > 0x17F || c == 0xD7 || c == 0xF7) {  // × and ÷ are no letters
        return false;
    }
    const char utf8[2] = {static_cast<char>(lead), static_cast<char>(next)};
    Cp852Loss loss;
    (void)utf8_to_cp852(std::string_view(utf8, 2), loss);
    return loss.missing.empty() && loss.invalid == 0;
}

}  // namespace

bool holds_utf8_letters(std::string_view text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (lead >= 0xC3 && lead <= 0xC5 && is_continuation(next) && is_cp852_letter(lead, next)) {
            return true;
        }
    }
    return false;
}
