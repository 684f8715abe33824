#include "formats/entry/written_entry.h"

std::string street_with_number(const Contact& c) {
    std::string street = c.text[field::adresa];
    const std::string& cp = c.text[field::cp];
    if (!street.empty() && !cp.empty()) {
        street += ' ';
    }
    return street + cp;
}

std::string name_or_stand_in(const Contact& c) {
    std::string name = full_name(c);
    if (!name.empty()) {
        return name;
    }
    for (const std::size_t i : {field::email, field::telefon, field::mobil, field::url}) {
        if (!c.text[i].empty()) {
            return c.text[i];
        }
    }
    return street_with_number(c);
}
