#include "formats/abook/abook_write.h"

#include "formats/entry/written_entry.h"

namespace {

void append_item(std::string& out, std::string_view key, std::string_view value) {
    if (value.empty()) {
        return;
    }
    out += key;
    out += '=';
    out += value;
    out += '\n';
}

}  // namespace

void begin_abook(std::string& out, std::string_view version) {
    out += "# abook addressbook file\n\n[format]\nprogram=adresar-tool\nversion=";
    out += version;
    out += "\n\n";
}

void write_abook(std::string& out, const Contact& c, std::size_t number) {
    out += '[';
    out += std::to_string(number);
    out += "]\n";
    append_item(out, "name", name_or_stand_in(c));
    append_item(out, "email", c.text[field::email]);
    append_item(out, "address", street_with_number(c));
    append_item(out, "zip", c.text[field::psc]);
    append_item(out, "phone", c.text[field::telefon]);
    append_item(out, "mobile", c.text[field::mobil]);
    append_item(out, "url", c.text[field::url]);
    out += '\n';
}
