#include "formats/mail/encoded_word.h"

#include "formats/entry/base64.h"

namespace {

// RFC 2047's especials: they may not stand in a charset or an encoding name.
bool is_especial(char c) {
    return std::string_view("()<>@,;:\\\"/[].?=").find(c) != std::string_view::npos;
}

bool is_token_char(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7F && !is_especial(c);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Q: "_" is a space, "=" and two hex digits a byte; an "=" without them stays as it is.
void decode_q(std::string_view text, std::string& out) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            out += ' ';
        } else if (text[i] == '=' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 &&
                   hex_digit(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
}

std::size_t token_end(std::string_view text, std::size_t at) {
    while (at < text.size() && is_token_char(text[at]) && text[at] != '*') {
        ++at;
    }
    return at;
}

}  // namespace

bool encoded_word_at(std::string_view text, std::size_t at, EncodedWord& word) {
    if (text.substr(at, 2) != "=?") {
        return false;
    }
    const std::size_t charset_start = at + 2;
    const std::size_t charset_end = token_end(text, charset_start);
    if (charset_end == charset_start) {
        return false;
    }
    std::size_t i = charset_end;
    if (i < text.size() && text[i] == '*') {  // an RFC 2231 language: "*cs", "*en-US"
        const std::size_t language_end = token_end(text, i + 1);
        if (language_end == i + 1) {
            return false;
        }
        i = language_end;
    }
    if (i + 3 > text.size() || text[i] != '?' || text[i + 2] != '?') {
        return false;
    }
    const char encoding = static_cast<char>(text[i + 1] & ~0x20);
    if (encoding != 'Q' && encoding != 'B') {
        return false;
    }
    const std::size_t encoded_start = i + 3;
    std::size_t end = encoded_start;
    while (end < text.size() && text[end] != '?') {
        const auto u = static_cast<unsigned char>(text[end]);
        if (u <= 0x20 || u >= 0x7F) {
            return false;  // white space, a control or a byte beyond ASCII: no encoded text
        }
        ++end;
    }
    if (end + 1 >= text.size() || text[end + 1] != '=') {
        return false;
    }
    const std::string_view encoded = text.substr(encoded_start, end - encoded_start);
    word.bytes.clear();
    if (encoding == 'Q') {
        decode_q(encoded, word.bytes);
    } else if (!decode_base64(encoded, word.bytes)) {  // B: padded or not
        return false;
    }
    word.charset = text.substr(charset_start, charset_end - charset_start);
    word.length = end + 2 - at;
    return true;
}
