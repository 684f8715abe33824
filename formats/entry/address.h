// A postal address from elsewhere as the book keeps it: the street with its house number (Adresa
// and CP.) and the postcode (PSC). One rule for every format; what the book has no field for is
// told.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/contact.h"

// A street from elsewhere split into the street and the house number: a last word that starts
// with a digit is the house number, when there are other words before it and it fits the house
// number's field. A longer number ("1234/12a") stays with its street when the whole fits the
// street's field, so that no part of it is cut; otherwise the two are split and the number is
// cut to its field. utf8 tells how characters are counted: in UTF-8, or one byte each (code
// page 852).
void split_street_view(std::string_view street, std::string_view& adresa, std::string_view& cp,
                       bool utf8 = true);
void split_street(std::string_view street, std::string& adresa, std::string& cp);

// A Czech postcode written with a space ("110 00", "CZ-110 00") as the five digits the field
// holds; any other text as it is (a foreign postcode is kept, and cut where it is too long).
std::string czech_postcode(std::string_view text);

// An address as other programs keep it, each part in UTF-8.
struct PostalAddress {
    std::string po_box;
    std::string extended;  // a second line of the street ("Street 2", "address2")
    std::string street;
    std::string city;
    std::string region;
    std::string postcode;
    std::string country;

    bool empty() const;
};

// The street, its house number and the postcode into the contact; the parts the book has no
// field for are told in one warning.
void place_address(const PostalAddress& address, Contact& c, std::vector<std::string>& warnings);

// The one warning about the parts the book has no field for, when there are any.
void tell_unkept_parts(const PostalAddress& address, std::vector<std::string>& warnings);

// The first address with anything in it goes into the contact; each other one is told.
void place_addresses(const std::vector<PostalAddress>& addresses, Contact& c,
                     std::vector<std::string>& warnings);
