// Text for people and text in named character sets, for the companion tool, which works in
// UTF-8 inside. What it prints for a person to read, and the words given on its command line,
// are in the locale's character set: UTF-8 where the locale names none (C, POSIX).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/charsets.h"

namespace platform {

// The command line's arguments as the system names files: their bytes as given on POSIX
// systems, UTF-8 on Windows (taken from the wide command line).
std::vector<std::string> arguments(int argc, char** argv);

// Standard input and output as binary streams (on Windows, where they translate line breaks
// otherwise), for vCard and CSV.
void binary_standard_streams();

// An argument as UTF-8 text, for a word to search for or a name to show (bytes that are no
// character become "?").
std::string argument_utf8(std::string_view argument);
// The same, for a text to be stored: false when some bytes were no character (they became "?").
[[nodiscard]] bool argument_text(std::string_view argument, std::string& utf8);

// Writes UTF-8 text for people to standard output (or standard error), converted; a character
// the character set lacks becomes "?". False when the write failed (errno says why).
[[nodiscard]] bool write_for_people(bool to_error, std::string_view utf8);

// Converts bytes in the named character set (a vCard's CHARSET) to UTF-8: a byte sequence that
// is no character becomes "?". False when the character set is unknown; text is then untouched.
[[nodiscard]] bool decode_charset(std::string_view charset, std::string_view bytes,
                                  std::string& utf8);

// decode_charset as the converter the formats are handed.
const Charsets& system_charsets();

// Converts UTF-8 text to the named character set (for an export a spreadsheet reads): a
// character the character set lacks becomes "?". False when the character set is unknown.
[[nodiscard]] bool encode_charset(std::string_view charset, std::string_view utf8,
                                  std::string& bytes);

}  // namespace platform
