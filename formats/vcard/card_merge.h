// A card of a folder and an entry of the book: the entry the card gives, and the card with the
// entry's texts put where the book keeps them, everything else left as it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/polozka.h"
#include "formats/entry/contact.h"
#include "formats/vcard/card_document.h"
#include "formats/vcard/vcard_map.h"

// A card read for a sync: the file's lines, and the entry it gives.
struct ReadCard {
    CardDocument document;
    VcardCard card;                  // as the card mapping reads it
    std::vector<std::size_t> index;  // card.properties[i] stands in document.lines[index[i]]
    CardSources sources;             // where the mapping found each text
    Contact contact;                 // as the card mapping takes it
    polozka record{};                // the entry the book would store
    Misfits misfits;                 // what the book cannot keep of it
    std::string uid;                 // the card's UID, or empty
};

// Reads one card file's bytes, named character sets converted by charsets; false with why
// (Czech) when they are not one card.
bool read_card(std::string_view bytes, const Charsets& charsets, ReadCard& card, std::string& why);

// The card with what the book keeps replaced by the entry's texts: N's surname, given name and
// prefix, FN, the e-mail, the telephones the book maps to its two fields, the street and postcode
// of the address, the URL, each where the card mapping finds it. Every other property,
// parameter and component stays as it was, byte for byte. A property the entry does not have any
// more is removed; one the card lacks is added. An e-mail or URL of the card's that the book
// cannot store whole (record_of left it out) stays as it is. Its bytes are the card's own when
// nothing changes.
std::string merged_card(const ReadCard& card, const Contact& entry, const Charsets& charsets);
