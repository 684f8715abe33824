// A person's whole name as other programs keep it ("Mgr. Jana Nováková", "Nováková, Jana",
// "Ing. Jan Novák, Ph.D.") split into the book's three name fields. One rule for every way a
// name comes in: the sender of a mail, a display name of a CSV, an LDIF cn, a vCard's FN.
#pragma once

#include <string>
#include <string_view>

#include "formats/entry/contact.h"

struct PersonName {
    std::string titul;     // the titles, those before the name first, in their order
    std::string jmeno;     // the given names
    std::string prijmeni;  // the surname
};

// Splits a whole name (UTF-8). Leading academic and professional titles (Ing., Mgr., MUDr.,
// prof., Dr. and the like, any number of them) and titles after a comma at the end (Ph.D., CSc.,
// MBA) go into titul; "Surname, Given" gives the surname and the given names the other way
// round; otherwise the last word is the surname (with a "ml." or "Jr." after it) and the words
// before it the given names. White space runs count as one space; quotes around the whole name
// are dropped.
PersonName split_person_name(std::string_view whole);

// True when word is a title split_person_name knows ("Ing.", "ph.d."; case does not count).
bool is_title(std::string_view word);

// True when word tells a generation after a surname ("ml.", "st.", "Jr.", "III"; case does not
// count, nor a dot left off).
bool is_generation(std::string_view word);

// A contact's name from what a format keeps apart: the given names, the surname and the titles
// where it has them; where it has neither given names nor a surname, the whole name split. A
// whole name beside the parts gives what they leave empty, where it agrees with those they give,
// in either order: its titles ("Ing. Jan Novák" beside "Jan" and "Novák"), its given names
// ("Honza Růžička" or "Růžička Honza" beside the surname "Růžička" alone), its surname.
void place_person_name(Contact& c, std::string given, std::string surname, std::string titles,
                       std::string_view whole);
