#include "formats/entry/address.h"

namespace {

bool starts_with_digit(std::string_view word) {
    return !word.empty() && word[0] >= '0' && word[0] <= '9';
}

std::size_t characters(std::string_view text, bool utf8) {
    if (!utf8) {
        return text.size();
    }
    std::size_t n = 0;
    for (const char ch : text) {
        n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

void tell_part(Misfits& misfits, const char* part, std::string_view text) {
    text = trimmed(text);
    if (!text.empty()) {
        misfits.push_back({Misfit::Kind::address_part, part, std::string(text)});
    }
}

// The street and its house number said apart: the number is the street's end where the street
// ends with it, or the whole street where it is the number alone.
void split_said_number(std::string_view street, const std::string& cp, Contact& c) {
    const std::string tail = " " + cp;
    if (cp.empty()) {
        c.text[field::adresa] = std::string(street);
    } else if (street == cp) {
        c.text[field::cp] = cp;
    } else if (street.size() > tail.size() &&
               street.compare(street.size() - tail.size(), tail.size(), tail) == 0) {
        c.text[field::adresa] = std::string(trimmed(street.substr(0, street.size() - tail.size())));
        c.text[field::cp] = cp;
    } else {
        split_street(street, c.text[field::adresa], c.text[field::cp]);
    }
}

}  // namespace

void split_street_view(std::string_view street, std::string_view& adresa, std::string_view& cp,
                       bool utf8) {
    adresa = street;
    cp = {};
    const std::size_t space = street.rfind(' ');
    if (space == std::string_view::npos || space == 0 ||
        !starts_with_digit(street.substr(space + 1))) {
        return;
    }
    const std::string_view number = street.substr(space + 1);
    if (characters(number, utf8) > field_room(field::cp) &&
        characters(street, utf8) <= field_room(field::adresa)) {
        return;  // the whole street keeps its number: split, the number would lose its end
    }
    adresa = street.substr(0, space);
    while (!adresa.empty() && adresa.back() == ' ') {
        adresa.remove_suffix(1);
    }
    cp = number;
}

void split_street(std::string_view street, std::string& adresa, std::string& cp) {
    std::string_view a;
    std::string_view c;
    split_street_view(street, a, c);
    adresa = std::string(a);
    cp = std::string(c);
}

std::string czech_postcode(std::string_view text) {
    std::string digits;
    std::string_view rest = trimmed(text);
    if (rest.size() > 2 && (rest[0] == 'C' || rest[0] == 'c') &&
        (rest[1] == 'Z' || rest[1] == 'z')) {
        rest.remove_prefix(2);
        if (!rest.empty() && (rest[0] == '-' || rest[0] == ' ')) {
            rest.remove_prefix(1);
        }
    }
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const char ch = rest[i];
        if (ch >= '0' && ch <= '9') {
            digits += ch;
        } else if (ch == ' ') {
            continue;
        } else if (rest.substr(i, 2) == "\xC2\xA0") {  // a no-break space
            ++i;
        } else {
            return std::string(text);
        }
    }
    return digits.size() == field_room(field::psc) ? digits : std::string(text);
}

bool PostalAddress::empty() const {
    for (const std::string* part :
         {&po_box, &extended, &street, &city, &region, &postcode, &country}) {
        if (!trimmed(*part).empty()) {
            return false;
        }
    }
    return true;
}

void tell_unkept_parts(const PostalAddress& a, Misfits& misfits) {
    tell_part(misfits, "po_box", a.po_box);
    tell_part(misfits, "extended", a.extended);
    tell_part(misfits, "city", a.city);
    tell_part(misfits, "region", a.region);
    tell_part(misfits, "country", a.country);
}

void place_address(const PostalAddress& a, Contact& c, Misfits& misfits,
                   const std::string* house_number) {
    if (house_number != nullptr) {
        split_said_number(trimmed(a.street), *house_number, c);
    } else {
        split_street(trimmed(a.street), c.text[field::adresa], c.text[field::cp]);
    }
    c.text[field::psc] = czech_postcode(trimmed(a.postcode));
    tell_unkept_parts(a, misfits);
}

int place_addresses(const std::vector<PostalAddress>& addresses, Contact& c, Misfits& misfits,
                    const std::string* house_number) {
    int placed = -1;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const PostalAddress& a = addresses[i];
        if (a.empty()) {
            continue;
        }
        if (placed < 0) {
            place_address(a, c, misfits, house_number);
            placed = static_cast<int>(i);
            continue;
        }
        std::string text;
        for (const std::string* part :
             {&a.po_box, &a.extended, &a.street, &a.city, &a.region, &a.postcode, &a.country}) {
            const std::string_view t = trimmed(*part);
            if (!t.empty()) {
                text += text.empty() ? "" : ", ";
                text += t;
            }
        }
        misfits.push_back({Misfit::Kind::another_address, "", text});
    }
    return placed;
}
