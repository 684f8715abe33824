// The character set of a text file from elsewhere, a spreadsheet's CSV above all, and its way to
// UTF-8: told by a byte order mark, by the zero bytes of UTF-16 or UTF-32, by being valid UTF-8,
// or else taken as windows-1250, the code page Czech Windows writes; or named by the user.
// UTF-8, UTF-16, UTF-32 and windows-1250 are converted here; any other named character set by
// the platform.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

enum class Charset { utf8, utf16le, utf16be, utf32le, utf32be, windows1250, other };

struct CharsetChoice {
    Charset charset = Charset::utf8;
    std::size_t bom = 0;   // the bytes of a byte order mark at the start, which are no content
    bool guessed = false;  // windows-1250 because the text is no UTF-8
    std::string name;      // the name asked for, for Charset::other
};

// The character set a name stands for (case, dashes and underscores do not count: "UTF-8",
// "utf8", "windows-1250", "cp1250"); Charset::other for any other name.
Charset charset_of_name(std::string_view name);

// The character set of text: the one asked for when asked is not empty (a byte order mark of
// it is still no content); otherwise a byte order mark's; otherwise UTF-32 or UTF-16 when its
// first character has the zero bytes of one (unit_form_of); otherwise UTF-8 when the whole text
// is valid UTF-8; otherwise windows-1250.
CharsetChoice choose_charset(std::string_view text, std::string_view asked);

// Text in the chosen character set (not Charset::other) as UTF-8, the byte order mark left out.
// UTF-8 is taken as it is; a UTF-16 or UTF-32 unit that is no character (a lone surrogate, an
// odd last byte) and a byte windows-1250 leaves undefined become U+FFFD.
std::string to_utf8(std::string_view text, const CharsetChoice& choice);

// The name of a choice for messages ("windows-1250").
std::string charset_name(const CharsetChoice& choice);

// UTF-8 text in windows-1250; each character it lacks becomes "?" and is named once in missing
// (in UTF-8), and each byte that is no UTF-8 is counted in invalid.
std::string utf8_to_windows1250(std::string_view text, std::string& missing, std::size_t& invalid);
