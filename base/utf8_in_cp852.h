// UTF-8 bytes kept as if they were code page 852 text: what a program that took a UTF-8
// terminal's bytes as they came stored in a record ("Šárka" as C5 A0 C3 A1 72 6B 61, which code
// page 852 shows as "┼á├írka").
#pragma once

#include <string_view>

// True when text, read as code page 852, holds the UTF-8 form of a letter that code page 852
// has (and that a conversion would have stored as its one byte).
//
// Nearly every byte from 0x80 up is a character of code page 852, so any bytes are code page 852
// text of some kind; the test looks for what real text has no place for. Those letters are all
// in U+00C0-U+017F, whose UTF-8 forms begin with C3, C4 or C5: in code page 852 the
// box-drawing characters ├ ─ ┼, here right before a byte from 80 to BF (an accented letter, a
// shade or another line). A name, an address or a number with a line-drawing character glued to
// a letter is not typed text. Other pairs that decode as UTF-8 are real code page 852 text as
// often as not ("těž" holds D8 A7, the UTF-8 of an Arabic letter), and are left alone.
bool holds_utf8_letters(std::string_view text);
