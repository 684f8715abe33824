// A card read from a vCard file as an address book entry: the mapping of the writer run back,
// and what cards of other programs hold, taken sensibly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/charsets.h"
#include "formats/entry/contact.h"
#include "formats/vcard/vcard_property.h"

// True for the properties whose values the mapping reads (the reader keeps only those).
bool wanted_property(std::string_view name);

// Where the card mapping found the entry's texts: which of the card's properties (an index into
// its properties) gave each; -1 where none did.
struct CardSources {
    int n = -1;
    int fn = -1;  // only where FN gave the name, N giving none
    int email = -1;
    int url = -1;
    int telefon = -1;
    int mobil = -1;
    int adr = -1;
    int house_number = -1;  // X-ADRESAR-CP
};

// The contact a card holds. What the book has no field for is told in misfits: a second
// e-mail or telephone, an address's town, properties such as ORG or NOTE. sources, when given,
// learns where each text came from. Named character sets are converted by charsets.
Contact contact_of_card(const VcardCard& card, const Charsets& charsets, Misfits& misfits,
                        CardSources* sources = nullptr);

// A value decoded: quoted-printable or base64 as its ENCODING says, from its CHARSET to UTF-8
// (a character set not known is told, and the bytes taken as they are).
std::string decoded_value(const VcardProperty& p, const Charsets& charsets, Misfits& misfits);
