#include "adresar-tool/vcard_map.h"

#include <algorithm>

#include "adresar-tool/vcard_write.h"
#include "platform/text.h"

namespace {

int hex_digit(char ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

std::string quoted_printable(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '=' && i + 2 < text.size()) {
            const int hi = hex_digit(text[i + 1]);
            const int lo = hex_digit(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

int base64_digit(char ch) {
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A';
    if (ch >= 'a' && ch <= 'z')
        return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9')
        return ch - '0' + 52;
    if (ch == '+')
        return 62;
    if (ch == '/')
        return 63;
    return -1;
}

std::string base64(std::string_view text) {
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (const char ch : text) {
        const int d = base64_digit(ch);
        if (d < 0) {
            continue;  // padding, white space
        }
        bits = (bits << 6) | static_cast<unsigned>(d);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x & ~0x20) == (y & ~0x20);
           });
}

// The values of one component of a structured value, unescaped, joined by glue.
std::string component(const std::vector<std::string>& parts, std::size_t i, std::string_view glue) {
    if (i >= parts.size()) {
        return {};
    }
    std::string joined;
    for (const std::string& one : split_escaped(parts[i], ',')) {
        const std::string text = unescaped(one);
        if (!text.empty()) {
            joined += (joined.empty() ? "" : std::string(glue)) + text;
        }
    }
    return joined;
}

bool preferred(const VcardProperty* p) {
    if (p->has_type("PREF")) {
        return true;
    }
    const std::string_view pref = p->param("PREF");
    return !pref.empty() && pref == "1";
}

// The properties of a name, the preferred ones first, the rest in their order.
std::vector<const VcardProperty*> all_of(const VcardCard& card, std::string_view name) {
    std::vector<const VcardProperty*> found;
    for (const VcardProperty& p : card.properties) {
        if (p.name == name) {
            found.push_back(&p);
        }
    }
    std::stable_partition(found.begin(), found.end(), preferred);
    return found;
}

// Properties that carry no contact data of their own: not worth a warning when dropped.
bool silent(std::string_view name) {
    for (const char* s : {"PRODID", "REV", "UID", "KIND", "SOURCE", "NAME", "CLASS", "SORT-STRING",
                          "LABEL", "MAILER", "PROFILE", "XML", "CLIENTPIDMAP"}) {
        if (name == s) {
            return true;
        }
    }
    return name.size() > 2 && name.substr(0, 2) == "X-";
}

}  // namespace

bool wanted_property(std::string_view name) {
    for (const char* w : {"N", "FN", "EMAIL", "TEL", "ADR", "URL", "X-ADRESAR-CP"}) {
        if (name == w) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> split_escaped(std::string_view value, char separator) {
    std::vector<std::string> parts;
    std::string current;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            current += value[i];
            current += value[++i];
        } else if (value[i] == separator) {
            parts.push_back(std::move(current));
            current.clear();
        } else {
            current += value[i];
        }
    }
    parts.push_back(std::move(current));
    return parts;
}

std::string unescaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[i + 1];
        if (next == 'n' || next == 'N') {
            out += '\n';
            ++i;
        } else if (next == '\\' || next == ',' || next == ';' || next == ':') {
            out += next;
            ++i;
        } else {
            out += value[i];  // not an escape: kept as it is
        }
    }
    return out;
}

std::string decoded_value(const VcardProperty& p, std::vector<std::string>& warnings) {
    std::string bytes = p.value;
    const std::string_view encoding = p.param("ENCODING");
    if (same_letters(encoding, "QUOTED-PRINTABLE")) {
        bytes = quoted_printable(bytes);
    } else if (same_letters(encoding, "BASE64") || same_letters(encoding, "B")) {
        bytes = base64(bytes);
    }
    const std::string_view charset = p.param("CHARSET");
    if (charset.empty() || same_letters(charset, "UTF-8") || same_letters(charset, "UTF8")) {
        return bytes;
    }
    std::string utf8;
    if (platform::decode_charset(charset, bytes, utf8)) {
        return utf8;
    }
    warnings.push_back(p.name + ": neznámá znaková sada " + std::string(charset) +
                       ", čteno jako UTF-8");
    return bytes;
}

Contact contact_of_card(const VcardCard& card, std::vector<std::string>& warnings) {
    Contact c;
    bool broken_lines = false;
    auto text_of = [&](const VcardProperty& p) {
        return one_line(unescaped(decoded_value(p, warnings)), broken_lines);
    };
    auto components = [&](const VcardProperty& p) {
        return split_escaped(decoded_value(p, warnings), ';');
    };
    auto line_of = [&](std::string text) { return one_line(std::move(text), broken_lines); };

    // The name: N's parts, or FN's words where N says nothing.
    if (const auto names = all_of(card, "N"); !names.empty()) {
        const std::vector<std::string> n = components(*names[0]);
        c.text[field::prijmeni] = line_of(component(n, 0, " "));
        c.text[field::jmeno] = line_of(component(n, 1, " "));
        const std::string additional = line_of(component(n, 2, " "));
        if (!additional.empty()) {
            c.text[field::jmeno] += (c.text[field::jmeno].empty() ? "" : " ") + additional;
        }
        const std::string prefix = line_of(component(n, 3, " "));
        const std::string suffix = line_of(component(n, 4, " "));
        c.text[field::titul] = prefix.empty()   ? suffix
                               : suffix.empty() ? prefix
                                                : prefix + " " + suffix;
    }
    const auto emails = all_of(card, "EMAIL");
    for (std::size_t i = 0; i < emails.size(); ++i) {
        const std::string text = text_of(*emails[i]);
        if (i == 0) {
            c.text[field::email] = text;
        } else {
            warnings.push_back("další e-mail vynechán (adresář má pro e-mail jedno pole): " + text);
        }
    }

    const auto urls = all_of(card, "URL");
    for (std::size_t i = 0; i < urls.size(); ++i) {
        // A URI: its text as it stands.
        const std::string text = line_of(decoded_value(*urls[i], warnings));
        if (i == 0) {
            c.text[field::url] = text;
        } else {
            warnings.push_back("další URL vynecháno: " + text);
        }
    }

    // Telephones: a mobile into Mobil, others into Telefon; a mobile also into Telefon when
    // that is free. What is left over is told.
    std::vector<std::string> cells;
    std::vector<std::string> others;
    for (const VcardProperty* p : all_of(card, "TEL")) {
        std::string number = text_of(*p);
        if (number.size() > 4 && same_letters(number.substr(0, 4), "TEL:")) {
            number.erase(0, 4);  // vCard 4.0's tel: URI
        }
        if (number.empty()) {
            continue;
        }
        (p->has_type("CELL") ? cells : others).push_back(number);
    }
    std::vector<std::string> left;
    if (!cells.empty()) {
        c.text[field::mobil] = cells[0];
        left.assign(cells.begin() + 1, cells.end());
    }
    if (!others.empty()) {
        c.text[field::telefon] = others[0];
        left.insert(left.end(), others.begin() + 1, others.end());
    } else if (!left.empty()) {
        c.text[field::telefon] = left.front();
        left.erase(left.begin());
    }
    for (const std::string& number : left) {
        warnings.push_back("další telefon vynechán (adresář má pole Telefon a Mobil): " + number);
    }

    // The address: the street with the house number, and the postal code.
    const auto addresses = all_of(card, "ADR");
    if (!addresses.empty()) {
        const std::vector<std::string> a = components(*addresses[0]);
        const std::string street = line_of(component(a, 2, ", "));
        c.text[field::psc] = line_of(component(a, 5, " "));
        // This tool's own cards say the house number apart where the street alone would not
        // give it back.
        const auto hint = all_of(card, "X-ADRESAR-CP");
        const std::string cp = hint.empty() ? std::string() : text_of(*hint[0]);
        const std::string tail = " " + cp;
        if (!hint.empty() && cp.empty()) {
            c.text[field::adresa] = street;
        } else if (!hint.empty() && street == cp) {
            c.text[field::cp] = cp;
        } else if (!hint.empty() && street.size() > tail.size() &&
                   street.compare(street.size() - tail.size(), tail.size(), tail) == 0) {
            c.text[field::adresa] = street.substr(0, street.size() - tail.size());
            c.text[field::cp] = cp;
        } else {
            split_street(street, c.text[field::adresa], c.text[field::cp]);
        }
        const char* parts[] = {"P.O. box", "doplněk adresy", nullptr, "obec",
                               "kraj",     nullptr,          "země"};
        std::string dropped;
        for (std::size_t i = 0; i < 7; ++i) {
            const std::string text = parts[i] != nullptr ? line_of(component(a, i, ", ")) : "";
            if (!text.empty()) {
                dropped += (dropped.empty() ? "" : ", ") + std::string(parts[i]) + " " + text;
            }
        }
        if (!dropped.empty()) {
            warnings.push_back("z adresy vynecháno (adresář má jen ulici, číslo a PSČ): " +
                               dropped);
        }
        for (std::size_t i = 1; i < addresses.size(); ++i) {
            warnings.push_back("další adresa vynechána");
        }
    }

    // FN only where N gives no name, and only when it is a name: a card of this tool's for an
    // entry without one names it by its e-mail, a telephone or the like.
    if (c.text[field::prijmeni].empty() && c.text[field::jmeno].empty() &&
        c.text[field::titul].empty()) {
        if (const auto fn = all_of(card, "FN"); !fn.empty()) {
            const std::string name = text_of(*fn[0]);
            bool stands_for_another = name == "(prázdná položka)";
            for (const std::size_t i : {field::email, field::telefon, field::mobil, field::url,
                                        field::adresa, field::cp, field::psc}) {
                stands_for_another = stands_for_another || name == c.text[i];
            }
            const std::size_t space = name.rfind(' ');
            if (!stands_for_another && space == std::string::npos) {
                c.text[field::jmeno] = name;
            } else if (!stands_for_another) {
                c.text[field::jmeno] = line_of(name.substr(0, space));
                c.text[field::prijmeni] = name.substr(space + 1);
            }
        }
    }

    if (broken_lines) {
        warnings.push_back("konce řádků a tabulátory nahrazeny mezerami");
    }
    std::string dropped;
    for (const std::string& name : card.dropped) {
        if (!silent(name)) {
            dropped += (dropped.empty() ? "" : ", ") + name;
        }
    }
    if (!dropped.empty()) {
        warnings.push_back("vynecháno, adresář to nemá: " + dropped);
    }
    return c;
}
