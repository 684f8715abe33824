#include "adresar-tool/entry/edit_form.h"

namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (blank(text.back()) || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string line_number(std::size_t n) {
    return "řádek " + std::to_string(n);
}

}  // namespace

std::string form_text(std::string_view text) {
    return std::string(trimmed(shown(text)));
}

std::string edit_form(std::int32_t slot, const Contact& c) {
    std::string form =
        "# Položka " + std::to_string(slot) +
        " adresáře. Změňte texty za dvojtečkami, soubor uložte a editor\n"
        "# zavřete: změna se zapíše. Zavřete-li editor bez uložení nebo smažete-li\n"
        "# všechny řádky, nezmění se nic. Prázdný text pole vymaže. Pole pojmou nejvýš\n"
        "# znaků: Titul 5, Jmeno 20, Prijmeni 20, Adresa 30, CP. 5, PSC 5, E-mail 30,\n"
        "# URL 30, Telefon 20, Mobil 148. Řádky začínající # se nečtou.\n";
    for (std::size_t i = 0; i < field_count; ++i) {
        form += fields[i].label;
        form += ' ';
        form += form_text(c.text[i]);
        form += '\n';
    }
    return form;
}

FormReading read_edit_form(std::string_view utf8) {
    FormReading reading;
    std::array<std::size_t, field_count> seen_at{};
    bool any_field = false;
    std::size_t number = 0;
    while (!utf8.empty()) {
        const std::size_t end = utf8.find('\n');
        const std::string_view line = trimmed(utf8.substr(0, end));
        utf8 = end == std::string_view::npos ? std::string_view() : utf8.substr(end + 1);
        ++number;
        if (line.empty() || line.front() == '#') {
            continue;
        }
        any_field = true;
        const std::size_t colon = line.find(':');
        const int i =
            colon == std::string_view::npos ? -1 : field_by_label(trimmed(line.substr(0, colon)));
        if (i < 0) {
            const std::string_view label =
                line.substr(0, colon == std::string_view::npos ? 40 : colon);
            reading.reasons.push_back(line_number(number) + ": neznámé pole „" +
                                      shown(std::string(label)) +
                                      "“ (pole: Titul, Jmeno, "
                                      "Prijmeni, Adresa, CP., PSC, E-mail, URL, Telefon, Mobil)");
            continue;
        }
        const auto k = static_cast<std::size_t>(i);
        if (seen_at[k] != 0) {
            reading.reasons.push_back(
                line_number(number) + ": pole " + std::string(field_label(k)) +
                " je tu podruhé (poprvé na řádku " + std::to_string(seen_at[k]) + ")");
            continue;
        }
        seen_at[k] = number;
        reading.text[k] = std::string(trimmed(line.substr(colon + 1)));
    }
    reading.emptied = !any_field;
    if (reading.emptied) {
        reading.reasons.clear();
        return reading;
    }
    for (std::size_t k = 0; k < field_count; ++k) {
        if (seen_at[k] == 0) {
            reading.reasons.push_back("chybí řádek pole " + std::string(field_label(k)) + " („" +
                                      fields[k].label + " text“)");
        }
    }
    return reading;
}
