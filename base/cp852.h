// Code page 852, the character set of the address book's records, to and from UTF-8, the
// character set of everything the companion tool reads and writes outside the book.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Code page 852 text as UTF-8.
std::string cp852_to_utf8(std::string_view text);
// The same, appended to out.
void append_cp852_as_utf8(std::string& out, std::string_view text);

// What a conversion to code page 852 could not keep.
struct Cp852Loss {
    std::string missing;      // the characters code page 852 lacks, each once, in UTF-8
    std::size_t invalid = 0;  // bytes that were no UTF-8 character
};

// UTF-8 text as code page 852; a character it lacks, and each byte that is no UTF-8 character,
// becomes "?", and is counted in loss.
std::string utf8_to_cp852(std::string_view text, Cp852Loss& loss);

// The same into out, which holds room bytes: the first room characters are written, and the
// number of characters the whole text has is returned (more than room when it was cut).
std::size_t utf8_to_cp852(std::string_view text, char* out, std::size_t room, Cp852Loss& loss);

// The next character of UTF-8 text from at, which moves past it. A byte that starts no
// character, or an overlong or cut-off sequence, gives U+FFFD and moves one byte.
char32_t next_utf8(std::string_view text, std::size_t& at);

// Appends the UTF-8 form of c.
void append_utf8(std::string& out, char32_t c);

// True when text is well-formed UTF-8.
bool valid_utf8(std::string_view text);
