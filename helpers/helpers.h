// The console helper module: single-key input, character and number tests, number parsing,
// text building, and control of the console screen. Plain free functions; the only state is the
// two colour variables and what the console layer beneath keeps about the terminal.
#pragma once

#include <cstdint>
#include <memory>

// ---- Key input ----------------------------------------------------------------------------
// The next key code, waiting for a key press if none is pending. Keys without a character come
// as two codes, a prefix (0 or 224) and then a second code, returned by the next call.
// When the console cannot be read the result is 255 (see console_read_failed()).
std::uint8_t read_key();
// True when read_key() would return without waiting for a new key press.
bool key_pressed();

// ---- Character and number tests -----------------------------------------------------------
std::uint8_t to_upper(std::uint8_t c);
bool equal(std::int32_t a, std::int32_t b);
bool in_range(std::int32_t x, std::int32_t lo, std::int32_t hi);

// ---- Number parsing -----------------------------------------------------------------------
// The value of a text of decimal digits (modulo 65,536, read as signed 16-bit), or 0 with the
// 1-based position of the first character that is not a digit in code; code 0 means success.
void parse_number(const char* text, std::int16_t& value, std::int16_t& code);
void parse_number(const char* text, std::int8_t& value, std::int16_t& code);
void parse_number(char c, std::int16_t& value, std::int16_t& code);
void parse_number(char c, std::int8_t& value, std::int16_t& code);
