// An entry as the duplicates are looked for: each text it is compared by made comparable once,
// from the record's stored texts, so that a book of tens of thousands is compared without
// converting a text or comparing it pair by pair. Texts other than the name are kept as hashes
// of their comparable form (0 for none): two texts of different forms share a hash once in
// billions of billions of pairs.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "formats/entry/contact.h"

struct PersonKeys {
    // The words of the given name and the surname, from both fields together, without case,
    // diacritics and titles, sorted: "Novák Jan", "Ing. Jan" "Novák" and "JAN" "NOVAK" are all
    // "jan novak". Empty when the entry has no name.
    std::string name;
    std::uint8_t name_words = 0;
    std::uint64_t email = 0;                    // without case, ends trimmed; one with "@"
    std::array<std::uint64_t, 2> telephones{};  // Telefon's and Mobil's digits
    std::uint64_t street = 0;                   // street and house number, letters and digits
    std::uint64_t postcode = 0;                 // its digits
    std::uint64_t url = 0;                      // without case, scheme, "www." and a final "/"
};

// A number with fewer digits is no telephone to know a person by (an extension, a "0").
inline constexpr std::size_t fewest_telephone_digits = 6;

// From a record's stored texts (code page 852).
PersonKeys person_keys(const RecordViews& texts);
// From a contact (its texts as a record would store them).
PersonKeys person_keys(const Contact& c);
