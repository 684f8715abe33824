#include "formats/entry/unicode_units.h"

#include "base/cp852.h"

namespace {

constexpr char32_t replacement = 0xFFFD;

bool little_endian(UnitForm form) {
    return form == UnitForm::utf16le || form == UnitForm::utf32le;
}

char32_t unit_value(const unsigned char* bytes, UnitForm form) {
    if (unit_size(form) == 2) {
        return little_endian(form) ? bytes[0] | (bytes[1] << 8) : (bytes[0] << 8) | bytes[1];
    }
    return little_endian(form)
               ? bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (char32_t{bytes[3]} << 24)
               : (char32_t{bytes[0]} << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
}

void append_unit(std::string& out, char32_t unit, UnitForm form) {
    const std::size_t size = unit_size(form);
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t shift = little_endian(form) ? 8 * i : 8 * (size - 1 - i);
        out += static_cast<char>((unit >> shift) & 0xFF);
    }
}

bool is_high(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}

bool is_low(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

}  // namespace

UnitForm unit_form_of(std::string_view start) {
    const auto at = [&](std::size_t i) {
        return i < start.size() ? static_cast<unsigned char>(start[i]) : -1;
    };
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) {
        return UnitForm::utf32le;
    }
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) {
        return UnitForm::utf32be;
    }
    if (at(0) == 0xFF && at(1) == 0xFE) {
        return UnitForm::utf16le;
    }
    if (at(0) == 0xFE && at(1) == 0xFF) {
        return UnitForm::utf16be;
    }
    if (at(0) > 0 && at(1) == 0 && at(2) == 0 && at(3) == 0) {
        return UnitForm::utf32le;
    }
    if (at(0) == 0 && at(1) == 0 && at(2) == 0 && at(3) > 0) {
        return UnitForm::utf32be;
    }
    if (at(0) > 0 && at(1) == 0) {
        return UnitForm::utf16le;
    }
    if (at(0) == 0 && at(1) > 0) {
        return UnitForm::utf16be;
    }
    return UnitForm::utf8;
}

std::string_view unit_form_name(UnitForm form) {
    switch (form) {
        case UnitForm::utf16le:
            return "UTF-16LE";
        case UnitForm::utf16be:
            return "UTF-16BE";
        case UnitForm::utf32le:
            return "UTF-32LE";
        case UnitForm::utf32be:
            return "UTF-32BE";
        default:
            return "UTF-8";
    }
}

bool UnitDecoder::character(char32_t c, std::string& out) {
    if (high_ != 0) {
        const char32_t high = high_;
        high_ = 0;
        if (is_low(c)) {
            append_utf8(out, 0x10000 + ((high - 0xD800) << 10) + (c - 0xDC00));
            return true;
        }
        if (strict_) {
            return false;
        }
        append_utf8(out, replacement);
    }
    if (unit_size(form_) == 2 && is_high(c)) {
        high_ = c;
        return true;
    }
    if (is_high(c) || is_low(c) || c > 0x10FFFF) {
        if (strict_) {
            return false;
        }
        c = replacement;
    }
    append_utf8(out, c);
    return true;
}

bool UnitDecoder::decode(std::string_view piece, std::string& out) {
    const std::size_t size = unit_size(form_);
    std::size_t i = 0;
    if (held_size_ > 0) {
        while (held_size_ < size && i < piece.size()) {
            held_[held_size_++] = static_cast<unsigned char>(piece[i++]);
        }
        if (held_size_ < size) {
            return true;
        }
        held_size_ = 0;
        if (!character(unit_value(held_, form_), out)) {
            return false;
        }
    }
    out.reserve(out.size() + piece.size() - i);
    const auto* bytes = reinterpret_cast<const unsigned char*>(piece.data());
    for (; i + size <= piece.size(); i += size) {
        const char32_t unit = unit_value(bytes + i, form_);
        if (unit < 0x80 && high_ == 0) {
            out += static_cast<char>(unit);  // the usual character, at once
        } else if (!character(unit, out)) {
            return false;
        }
    }
    for (; i < piece.size(); ++i) {
        held_[held_size_++] = bytes[i];
    }
    return true;
}

bool UnitDecoder::finish(std::string& out) {
    const bool whole = held_size_ == 0 && high_ == 0;
    if (!strict_) {
        // A high surrogate without its low one, and the bytes of a unit cut off, each a
        // character that is none.
        for (const bool left : {high_ != 0, held_size_ != 0}) {
            if (left) {
                append_utf8(out, replacement);
            }
        }
    }
    held_size_ = 0;
    high_ = 0;
    return whole || !strict_;
}

bool decode_units(std::string_view text, UnitForm form, std::string& out) {
    UnitDecoder decoder(form, true);
    return decoder.decode(text, out) && decoder.finish(out);
}

std::string encode_units(std::string_view utf8, UnitForm form) {
    if (form == UnitForm::utf8) {
        return std::string(utf8);
    }
    std::string out;
    out.reserve(utf8.size() * unit_size(form));
    std::size_t at = 0;
    while (at < utf8.size()) {
        const char32_t c = next_utf8(utf8, at);
        if (unit_size(form) == 2 && c >= 0x10000) {
            append_unit(out, 0xD800 + ((c - 0x10000) >> 10), form);
            append_unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), form);
        } else {
            append_unit(out, c, form);
        }
    }
    return out;
}
