#include "helpers/helpers.h"

void parse_number(const char* text, std::int16_t& value, std::int16_t& code) {
    // Unsigned arithmetic wraps, so a text of any length gives its number modulo 65,536.
    std::uint16_t number = 0;
    for (std::int32_t i = 0; text[i] != '\0'; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            value = 0;
            code = static_cast<std::int16_t>(i + 1);
            return;
        }
        number = static_cast<std::uint16_t>(number * 10u + static_cast<unsigned>(c - '0'));
    }
    value = static_cast<std::int16_t>(number);
    code = 0;
}

void parse_number(char c, std::int16_t& value, std::int16_t& code) {
    if (c >= '0' && c <= '9') {
        value = static_cast<std::int16_t>(c - '0');
        code = 0;
    } else {
        value = 0;
        code = 1;
    }
}

// The 8-bit forms go through a 16-bit temporary and keep its low byte, so "200" leaves -56.
void parse_number(const char* text, std::int8_t& value, std::int16_t& code) {
    std::int16_t i = value;
    parse_number(text, i, code);
    value = static_cast<std::int8_t>(i);
}

void parse_number(char c, std::int8_t& value, std::int16_t& code) {
    std::int16_t i = value;
    parse_number(c, i, code);
    value = static_cast<std::int8_t>(i);
}
