// The rule by which two entries are likely one person, and by which they are surely two. It is
// told in adresar-tool(1), with examples of both; duplicates groups by it, import hints by it.
//
// Two entries are likely one person when their names do not differ and they have the same
// e-mail; or when their names are the same (or one has none) and they have a telephone number
// in common, in either field; or when their names are the same, of two words at least, and they
// have the same address or web page, or nothing that differs. They are two people, never put in
// one group, when both have names and the names differ, or when both their e-mails and their
// telephones differ. A name is the same without case, diacritics and titles, the given name and
// the surname taken together, whichever field holds which; the feminine form of a surname is
// another surname (Novák is not Nováková).
#pragma once

#include <string>

#include "adresar-tool/duplicates/person_keys.h"

struct Likeness {
    // How the names compare: either has none; the same words; the words of one are all in the
    // other ("Jan" and "Jan Novák"); they differ.
    enum class Names { none, same, part, differ };
    Names names = Names::none;
    bool same_email = false;
    bool other_email = false;
    bool same_telephone = false;   // a number in common
    bool other_telephone = false;  // both have numbers, none in common
    bool same_address = false;
    bool other_address = false;
    bool same_url = false;
    bool other_url = false;
    std::size_t name_words = 0;

    // Surely two people: never in one group, whatever else links them.
    bool apart() const;
    // Likely one person.
    bool one_person() const;
};

Likeness likeness(const PersonKeys& a, const PersonKeys& b);

// Why two entries are likely one person, in Czech: "stejný e-mail, stejný telefon".
std::string likeness_reasons(const Likeness& l);
