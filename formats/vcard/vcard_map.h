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
// e-mail or telephone, an address's town, properties such as ORG or NOTE. A card that is a group
// of contacts or a mailing list (KIND:group) gives no contact: an empty one, and a misfit of
// Misfit::Kind::group. sources, when given, learns where each text came from. Named character
// sets are converted by charsets; unnamed is the character set of values that name none (see
// decoded_value).
Contact contact_of_card(const VcardCard& card, const Charsets& charsets, Misfits& misfits,
                        CardSources* sources = nullptr, std::string_view unnamed = {});

// A value decoded: quoted-printable or base64 as its ENCODING says, from its CHARSET to UTF-8
// (a character set not known is told, and the bytes taken as they are). A value naming no
// CHARSET in a card of 3.0 or 4.0 is UTF-8. In a card of 2.1, whose values are ASCII unless they
// say otherwise, 8-bit bytes are in the character set unnamed names (import's --charset); where
// it names none, they are UTF-8 where they are, and else windows-1250, the code page Czech
// Windows writes (as old phones and Windows programs write 2.1), which is told
// (Misfit::Kind::guessed_charset).
std::string decoded_value(const VcardProperty& p, std::string_view version,
                          const Charsets& charsets, Misfits& misfits,
                          std::string_view unnamed = {});

// A decoded value as a plain line says it, for what an encoding carries a line cannot: a line
// break as "\n" (written as it is, it would end the line), a zero byte (no text holds one) as
// "?", as the book shows it.
std::string as_plain_line(std::string_view decoded);

// True when decoded_value would give something else than the value's bytes.
bool needs_decoding(const VcardProperty& p, std::string_view version,
                    std::string_view unnamed = {});
