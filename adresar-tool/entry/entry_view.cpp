#include "adresar-tool/entry/entry_view.h"

std::string whole_entry(std::int32_t slot, const Contact& c) {
    std::string text = "Položka " + std::to_string(slot) + "\n";
    for (std::size_t i = 0; i < field_count; ++i) {
        std::string label(fields[i].label);
        label.resize(10, ' ');
        text += "  " + label + shown(c.text[i]) + "\n";
    }
    return text;
}

std::string list_line(std::int32_t slot, const polozka& pol) {
    const Contact c = contact_of(pol);
    return std::to_string(slot) + "\t" + shown(full_name(c)) + "\t" + shown(c.text[field::email]) +
           "\t" + shown(c.text[field::telefon]) + "\t" + shown(c.text[field::mobil]) + "\n";
}

std::string described(const Contact& c) {
    const std::string name = shown(full_name(c));
    const std::string email = shown(c.text[field::email]);
    if (!name.empty()) {
        return email.empty() ? name : name + " <" + email + ">";
    }
    if (!email.empty()) {
        return "<" + email + ">";
    }
    for (const std::size_t i : {field::telefon, field::mobil, field::url, field::adresa}) {
        if (!c.text[i].empty()) {
            return shown(c.text[i]);
        }
    }
    return "(prázdná položka)";
}
