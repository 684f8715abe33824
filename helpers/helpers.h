// The console helper module: single-key input, character and number tests, number parsing,
// text building, and control of the console screen. Plain free functions; the only state is the
// two colour variables and what the console layer beneath keeps about the terminal.
#pragma once

#include <cstddef>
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

// ---- Text building ------------------------------------------------------------------------
// Every function below that builds a text returns a new buffer of text_size bytes, which the
// caller owns. A result longer than text_size - 1 characters is cut there and terminated: no
// call writes past its buffer, whatever its arguments. A formatting failure gives the empty text.
inline constexpr std::size_t text_size = 256;

// The decimal form of n ("%d") into s, which holds at least 12 bytes.
void number_to_text(std::int32_t n, char* s);

// a then b.
std::unique_ptr<char[]> join(const char* a, const char* b);
std::unique_ptr<char[]> join(const char* a, char c);
std::unique_ptr<char[]> join(char c, const char* b);
std::unique_ptr<char[]> join(char c, char d);

// count characters of s from the 1-based position index, copied as they are, terminators
// included; count 0 or less gives the empty text. The caller keeps index at least 1 and the
// range within the storage of s; a count above text_size - 1 is cut there.
std::unique_ptr<char[]> substring(const char* s, std::int32_t index, std::int32_t count);

// The value in a field of width columns: a positive width right-aligns it, a negative one
// left-aligns it in the width's magnitude, 0 adds no padding; a longer value is never cut to
// the width. Reals have six decimals unless the count of decimals is given; a negative count
// counts as not given.
std::unique_ptr<char[]> format_width(const char* s, std::int32_t width);
std::unique_ptr<char[]> format_width(std::int32_t n, std::int32_t width);
std::unique_ptr<char[]> format_width(double x, std::int32_t width);
std::unique_ptr<char[]> format_width(double x, std::int32_t width, std::int32_t decimals);

// ---- Screen, cursor, colour and delay -----------------------------------------------------
// Colours are console colour numbers 0-15: bit 0 blue, bit 1 green, bit 2 red, bit 3 intensity.
// When standard output is not the console screen, nothing is written and nothing is asked.

// The colours of later output; only their low four bits count. They take effect when one of
// the setters is called, not before.
extern std::int32_t text_color;  // starts as 15, bright white
extern std::int32_t back_color;  // starts as 0, black

// Blanks the screen buffer and puts the cursor at its top-left corner.
void clear_screen();
// Puts the cursor at column x, row y of the screen buffer, 0-based from the top-left corner.
void move_cursor(std::int16_t x, std::int16_t y);
// The cursor's column and row in the screen buffer, 0-based; -1 when there is no screen.
std::int32_t cursor_x();
std::int32_t cursor_y();
// Store c in text_color or back_color and apply both colours.
void set_text_color(std::int32_t c);
void set_back_color(std::int32_t c);
// Pauses for ms milliseconds; a negative count returns at once.
void wait_ms(std::int32_t ms);
