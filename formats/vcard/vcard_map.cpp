#include "formats/vcard/vcard_map.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "formats/entry/address.h"
#include "formats/entry/base64.h"
#include "formats/entry/person_name.h"
#include "formats/entry/telephone.h"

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

void quoted_printable(std::string_view text, std::string& out) {
    out.clear();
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
}

// The parts of a structured value between its unescaped separators, as views; a last part
// takes whatever separators are left over.
template <std::size_t N>
std::size_t split_views(std::string_view value, char separator,
                        std::array<std::string_view, N>& parts) {
    std::size_t n = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
        } else if (value[i] == separator && n + 1 < N) {
            parts[n++] = value.substr(start, i - start);
            start = i + 1;
        }
    }
    parts[n++] = value.substr(start);
    return n;
}

void unescape_into(std::string& out, std::string_view value) {
    if (value.find('\\') == std::string_view::npos) {
        out += value;  // the usual case: nothing escaped
        return;
    }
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
}

// The values of one component, unescaped, the empty ones left out, joined by glue.
template <std::size_t N>
std::string component(const std::array<std::string_view, N>& parts, std::size_t count,
                      std::size_t i, std::string_view glue) {
    std::string joined;
    if (i >= count) {
        return joined;
    }
    std::string_view rest = parts[i];
    for (;;) {
        std::array<std::string_view, 2> one;
        const std::size_t n = split_views(rest, ',', one);
        if (!one[0].empty()) {
            if (!joined.empty()) {
                joined += glue;
            }
            unescape_into(joined, one[0]);
        }
        if (n < 2) {
            return joined;
        }
        rest = one[1];
    }
}

bool preferred(const VcardProperty& p) {
    if (p.has_type("PREF")) {
        return true;
    }
    const std::string_view pref = p.param("PREF");
    return !pref.empty() && pref == "1";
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

// The properties the mapping reads, told apart once a card.
enum class Kind : std::uint8_t { other, n, fn, email, tel, adr, url, house_number };

Kind kind_of(std::string_view name) {
    switch (name.size()) {
        case 1:
            return name == "N" ? Kind::n : Kind::other;
        case 2:
            return name == "FN" ? Kind::fn : Kind::other;
        case 3:
            return name == "TEL"   ? Kind::tel
                   : name == "ADR" ? Kind::adr
                   : name == "URL" ? Kind::url
                                   : Kind::other;
        case 5:
            return name == "EMAIL" ? Kind::email : Kind::other;
        case 12:
            return name == "X-ADRESAR-CP" ? Kind::house_number : Kind::other;
        default:
            return Kind::other;
    }
}

struct Known {
    Kind kind;
    bool preferred;
    const VcardProperty* p;
};

// A card's mapping, with what it finds as it goes.
struct Mapping {
    const VcardCard& card;
    const Charsets& charsets;
    std::vector<std::string>& warnings;
    std::vector<Known>& known;
    bool broken_lines = false;
    std::string scratch;

    CardSources sources;  // where each text came from

    // The property's place among the card's.
    int index_of(const VcardProperty* p) const {
        return p == nullptr ? -1 : static_cast<int>(p - card.properties.data());
    }

    Mapping(const VcardCard& c, const Charsets& cs, std::vector<std::string>& w,
            std::vector<Known>& k)
        : card(c), charsets(cs), warnings(w), known(k) {
        known.clear();
        for (const VcardProperty& p : card.properties) {
            const Kind kind = kind_of(p.name);
            if (kind != Kind::other) {
                known.push_back({kind, preferred(p), &p});
            }
        }
    }

    // The value of p decoded, without a copy where nothing needs decoding.
    std::string_view decoded(const VcardProperty& p) {
        const std::string_view encoding = p.param("ENCODING");
        const std::string_view charset = p.param("CHARSET");
        const bool plain_charset = charset.empty() || same_ascii_letters(charset, "UTF-8") ||
                                   same_ascii_letters(charset, "UTF8");
        if (encoding.empty() && plain_charset) {
            return p.value;
        }
        scratch = decoded_value(p, charsets, warnings);
        return scratch;
    }
    // A text value of p: decoded, unescaped, on one line.
    std::string text(const VcardProperty& p) {
        std::string out;
        unescape_into(out, decoded(p));
        make_one_line(out, broken_lines);
        return out;
    }
    std::string line(std::string text) {
        make_one_line(text, broken_lines);
        return text;
    }

    // The properties of a kind, the preferred ones first, the rest in their order.
    template <typename Each>
    void each_of(Kind kind, Each each) const {
        for (const bool pref : {true, false}) {
            for (const Known& k : known) {
                if (k.kind == kind && k.preferred == pref) {
                    each(*k.p);
                }
            }
        }
    }
    const VcardProperty* first_of(Kind kind) const {
        const VcardProperty* found = nullptr;
        each_of(kind, [&](const VcardProperty& p) {
            if (found == nullptr) {
                found = &p;
            }
        });
        return found;
    }
};

void map_name(Mapping& m, Contact& c) {
    if (const VcardProperty* n = m.first_of(Kind::n)) {
        m.sources.n = m.index_of(n);
        std::array<std::string_view, 5> parts;
        const std::size_t count = split_views(m.decoded(*n), ';', parts);
        c.text[field::prijmeni] = m.line(component(parts, count, 0, " "));
        c.text[field::jmeno] = m.line(component(parts, count, 1, " "));
        const std::string additional = m.line(component(parts, count, 2, " "));
        if (!additional.empty()) {
            c.text[field::jmeno] += (c.text[field::jmeno].empty() ? "" : " ") + additional;
        }
        const std::string prefix = m.line(component(parts, count, 3, " "));
        const std::string suffix = m.line(component(parts, count, 4, " "));
        c.text[field::titul] = prefix.empty()   ? suffix
                               : suffix.empty() ? prefix
                                                : prefix + " " + suffix;
    }
}

// FN only where N gives no name, and only when it is a name: a card of this tool's for an
// entry without one names it by its e-mail, a telephone or the like. It is split as every
// whole name is: titles, given names, and the last word the surname.
void map_formatted_name(Mapping& m, Contact& c) {
    if (!c.text[field::prijmeni].empty() || !c.text[field::jmeno].empty() ||
        !c.text[field::titul].empty()) {
        return;
    }
    const VcardProperty* fn = m.first_of(Kind::fn);
    if (fn == nullptr) {
        return;
    }
    const std::string name = m.text(*fn);
    bool stands_for_another = name == "(prázdná položka)";
    for (const std::size_t i : {field::email, field::telefon, field::mobil, field::url,
                                field::adresa, field::cp, field::psc}) {
        stands_for_another = stands_for_another || name == c.text[i];
    }
    if (stands_for_another) {
        return;
    }
    m.sources.fn = m.index_of(fn);
    place_person_name(c, "", "", "", name);
}

void map_single(Mapping& m, Contact& c, Kind kind, std::size_t i, std::string_view extra, bool uri,
                int& source) {
    bool first = true;
    m.each_of(kind, [&](const VcardProperty& p) {
        // A URI stands as it is; a text is unescaped.
        const std::string text = uri ? m.line(std::string(m.decoded(p))) : m.text(p);
        if (first) {
            c.text[i] = text;
            source = m.index_of(&p);
            first = false;
        } else {
            m.warnings.push_back(std::string(extra) + text);
        }
    });
}

// Telephones: a mobile into Mobil, others into Telefon; a mobile also into Telefon when that is
// free. What is left over is told.
void map_telephones(Mapping& m, Contact& c) {
    Telephones telephones;
    std::vector<const VcardProperty*> added;  // the property of each number added
    for (const bool cells : {true, false}) {
        m.each_of(Kind::tel, [&](const VcardProperty& p) {
            if (p.has_type("CELL") != cells) {
                return;
            }
            std::string number = m.text(p);
            // vCard 4.0's tel: URI, said to be one; a text that starts so is a text.
            if (same_ascii_letters(p.param("VALUE"), "URI") && number.size() > 4 &&
                same_ascii_letters(number.substr(0, 4), "TEL:")) {
                number = m.line(number.substr(4));
            }
            if (telephones.add(std::move(number), cells ? PhoneKind::mobile : PhoneKind::voice)) {
                added.push_back(&p);
            }
        });
    }
    const Telephones::Placed placed = telephones.place(c, m.warnings);
    const auto source = [&](int i) {
        return i < 0 ? -1 : m.index_of(added[static_cast<std::size_t>(i)]);
    };
    m.sources.telefon = source(placed.telefon);
    m.sources.mobil = source(placed.mobil);
}

// The address: the street with the house number, and the postal code.
void map_address(Mapping& m, Contact& c) {
    const VcardProperty* adr = m.first_of(Kind::adr);
    if (adr == nullptr) {
        return;
    }
    m.sources.adr = m.index_of(adr);
    std::array<std::string_view, 7> parts;
    const std::size_t count = split_views(m.decoded(*adr), ';', parts);
    const std::string street = m.line(component(parts, count, 2, ", "));
    c.text[field::psc] = czech_postcode(m.line(component(parts, count, 5, " ")));
    // This tool's own cards say the house number apart where the street alone would not give
    // it back.
    const VcardProperty* hint = m.first_of(Kind::house_number);
    m.sources.house_number = m.index_of(hint);
    const std::string cp = hint == nullptr ? std::string() : m.text(*hint);
    const std::string tail = " " + cp;
    if (hint != nullptr && cp.empty()) {
        c.text[field::adresa] = street;
    } else if (hint != nullptr && street == cp) {
        c.text[field::cp] = cp;
    } else if (hint != nullptr && street.size() > tail.size() &&
               street.compare(street.size() - tail.size(), tail.size(), tail) == 0) {
        c.text[field::adresa] = m.line(street.substr(0, street.size() - tail.size()));
        c.text[field::cp] = cp;
    } else {
        split_street(street, c.text[field::adresa], c.text[field::cp]);
    }
    // Most cards have nothing else: nothing to take apart then.
    PostalAddress unkept;
    std::string* const unkept_parts[] = {&unkept.po_box, &unkept.extended, nullptr,
                                         &unkept.city,   &unkept.region,   nullptr,
                                         &unkept.country};
    bool any = false;
    for (std::size_t i = 0; i < 7 && i < count; ++i) {
        if (unkept_parts[i] != nullptr && !parts[i].empty()) {
            *unkept_parts[i] = m.line(component(parts, count, i, ", "));
            any = true;
        }
    }
    if (any) {
        tell_unkept_parts(unkept, m.warnings);
    }
    bool first = true;
    m.each_of(Kind::adr, [&](const VcardProperty&) {
        if (!first) {
            m.warnings.push_back("další adresa vynechána");
        }
        first = false;
    });
}

}  // namespace

bool wanted_property(std::string_view name) {
    return kind_of(name) != Kind::other;
}

std::string decoded_value(const VcardProperty& p, const Charsets& charsets,
                          std::vector<std::string>& warnings) {
    std::string bytes;
    const std::string_view encoding = p.param("ENCODING");
    if (same_ascii_letters(encoding, "QUOTED-PRINTABLE")) {
        quoted_printable(p.value, bytes);
    } else if (same_ascii_letters(encoding, "BASE64") || same_ascii_letters(encoding, "B")) {
        decode_base64_leniently(p.value, bytes);
    } else {
        bytes = p.value;
    }
    const std::string_view charset = p.param("CHARSET");
    if (charset.empty() || same_ascii_letters(charset, "UTF-8") ||
        same_ascii_letters(charset, "UTF8")) {
        return bytes;
    }
    std::string utf8;
    if (charsets.decode(charset, bytes, utf8)) {
        return utf8;
    }
    warnings.push_back(p.name + ": neznámá znaková sada " + std::string(charset) +
                       ", čteno jako UTF-8");
    return bytes;
}

Contact contact_of_card(const VcardCard& card, const Charsets& charsets,
                        std::vector<std::string>& warnings, CardSources* sources) {
    Contact c;
    static std::vector<Known> known;  // kept from card to card: no allocation a card
    Mapping m(card, charsets, warnings, known);
    map_name(m, c);
    map_single(m, c, Kind::email, field::email,
               "další e-mail vynechán (adresář má pro e-mail jedno pole): ", false,
               m.sources.email);
    map_single(m, c, Kind::url, field::url, "další URL vynecháno: ", true, m.sources.url);
    map_telephones(m, c);
    map_address(m, c);
    map_formatted_name(m, c);
    if (m.broken_lines) {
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
    if (sources != nullptr) {
        *sources = m.sources;
    }
    return c;
}
