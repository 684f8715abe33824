// An entry as the duplicates are looked for: each text it is compared by made comparable once,
// so that a book of tens of thousands is compared without converting a text twice.
#pragma once

#include <array>
#include <string>

#include "formats/entry/contact.h"

struct PersonKeys {
    // The words of the given name and the surname, from both fields together, without case,
    // diacritics and titles, sorted: "Novák Jan", "Ing. Jan" "Novák" and "JAN" "NOVAK" are all
    // "jan novak". Empty when the entry has no name.
    std::string name;
    std::size_t name_words = 0;
    std::string email;                      // without case; empty for none (or no "@")
    std::array<std::string, 2> telephones;  // Telefon's and Mobil's digits; empty for none
    std::string street;                     // street and house number, letters and digits
    std::string postcode;                   // its digits
    std::string url;                        // without case, scheme, "www." and a final "/"
};

// A number with fewer digits is no telephone to know a person by (an extension, a "0").
inline constexpr std::size_t fewest_telephone_digits = 6;

PersonKeys person_keys(const Contact& c);
