// A card read from a vCard file as an address book entry: the mapping of the writer run back,
// and what cards of other programs hold, taken sensibly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/contact.h"
#include "formats/vcard/vcard_read.h"

// True for the properties whose values the mapping reads (the reader keeps only those).
bool wanted_property(std::string_view name);

// The contact a card holds. What the book has no field for is told in warnings: a second
// e-mail or telephone, an address's town, properties such as ORG or NOTE.
Contact contact_of_card(const VcardCard& card, std::vector<std::string>& warnings);

// A value decoded: quoted-printable or base64 as its ENCODING says, from its CHARSET to UTF-8.
std::string decoded_value(const VcardProperty& p, std::vector<std::string>& warnings);
