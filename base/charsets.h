// Text in a named character set converted to UTF-8. The conversion tables are the system's, so
// the formats, which read the names in vCard and mail files, are handed a converter by the
// program that calls them (the platform layer has the system's) and never reach the system
// themselves.
#pragma once

#include <string>
#include <string_view>

class Charsets {
  public:
    virtual ~Charsets() = default;

    // Converts bytes in the named character set to UTF-8: a byte sequence that is no character
    // becomes "?". False when the character set is unknown; utf8 is then untouched.
    [[nodiscard]] virtual bool decode(std::string_view charset, std::string_view bytes,
                                      std::string& utf8) const = 0;
};
