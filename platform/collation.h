// Texts in Czech order, as a Czech reader expects a list: "ch" after "h", "č" after "c", "ř"
// after "r", "š" after "s", "ž" after "z"; other diacritics and case only where the letters
// are the same. The system's collator for the Czech language: ICU's on POSIX systems, loaded
// when a list is first sorted (a program that never sorts never loads it), and the Windows
// API's CompareString tables for "cs-CZ" on Windows.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class CzechCollator {
  public:
    virtual ~CzechCollator() = default;
    // The sort key of a UTF-8 text: the byte order of two keys is the Czech order of their
    // texts.
    virtual std::string key(std::string_view utf8) = 0;
};

// The collator, or null with why (in Czech) when the system has none: ICU not installed.
std::unique_ptr<CzechCollator> czech_collator(std::string& why);

}  // namespace platform
