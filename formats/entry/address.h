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
// field for are told, each as an address_part. house_number, when given, is the house number
// said apart from the street (as this tool's own cards say it where the street alone would not
// give it back): the street's end when it ends so, or the field's whole text.
void place_address(const PostalAddress& address, Contact& c, Misfits& misfits,
                   const std::string* house_number = nullptr);

// The parts of an address the book has no field for, each told as an address_part.
void tell_unkept_parts(const PostalAddress& address, Misfits& misfits);

// The first address with anything in it goes into the contact (house_number as place_address
// takes it); each other one is told. The number of the one placed, or -1.
int place_addresses(const std::vector<PostalAddress>& addresses, Contact& c, Misfits& misfits,
                    const std::string* house_number = nullptr);
