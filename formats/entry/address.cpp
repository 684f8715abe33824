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

void append_part(std::string& out, std::string_view name, std::string_view text) {
    text = trimmed(text);
    if (text.empty()) {
        return;
    }
    out += out.empty() ? "" : ", ";
    out += name;
    out += ' ';
    out += text;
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

void tell_unkept_parts(const PostalAddress& a, std::vector<std::string>& warnings) {
    std::string dropped;
    append_part(dropped, "P.O. box", a.po_box);
    append_part(dropped, "doplněk adresy", a.extended);
    append_part(dropped, "obec", a.city);
    append_part(dropped, "kraj", a.region);
    append_part(dropped, "země", a.country);
    if (!dropped.empty()) {
        warnings.push_back("z adresy vynecháno (adresář má jen ulici, číslo a PSČ): " + dropped);
    }
}

void place_address(const PostalAddress& a, Contact& c, std::vector<std::string>& warnings) {
    split_street(trimmed(a.street), c.text[field::adresa], c.text[field::cp]);
    c.text[field::psc] = czech_postcode(trimmed(a.postcode));
    tell_unkept_parts(a, warnings);
}

void place_addresses(const std::vector<PostalAddress>& addresses, Contact& c,
                     std::vector<std::string>& warnings) {
    bool placed = false;
    for (const PostalAddress& a : addresses) {
        if (a.empty()) {
            continue;
        }
        if (!placed) {
            place_address(a, c, warnings);
            placed = true;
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
        warnings.push_back("další adresa vynechána: " + text);
    }
}
