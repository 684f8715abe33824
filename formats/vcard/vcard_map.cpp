#include "formats/vcard/vcard_map.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "base/cp852.h"
#include "formats/entry/base64.h"
#include "formats/entry/charset.h"
#include "formats/entry/contact_builder.h"
#include "formats/entry/person_name.h"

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

// True when the bytes of a value naming no CHARSET are taken as they are, as UTF-8: in a card
// of 3.0 or 4.0, whose text is UTF-8 (bytes that are none are told when the entry is made); in a
// 2.1 card, whose values are ASCII unless they say otherwise, when they are ASCII, or valid UTF-8
// and no character set is named for them.
bool takes_as_utf8(std::string_view bytes, std::string_view version, std::string_view unnamed) {
    if (version != "2.1" || std::all_of(bytes.begin(), bytes.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x80;
        })) {
        return true;
    }
    return unnamed.empty() && valid_utf8(bytes);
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
// kind: what says the card is a group (4.0's KIND, Apple's X-ADDRESSBOOKSERVER-KIND,
// Evolution's X-EVOLUTION-LIST).
enum class Kind : std::uint8_t { other, n, fn, email, tel, adr, url, house_number, kind };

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
        case 4:
            return name == "KIND" ? Kind::kind : Kind::other;
        case 5:
            return name == "EMAIL" ? Kind::email : Kind::other;
        case 12:
            return name == "X-ADRESAR-CP" ? Kind::house_number : Kind::other;
        case 16:
            return name == "X-EVOLUTION-LIST" ? Kind::kind : Kind::other;
        case 24:
            return name == "X-ADDRESSBOOKSERVER-KIND" ? Kind::kind : Kind::other;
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
    std::string_view unnamed;
    std::vector<Known>& known;
    ContactBuilder& b;
    std::string scratch;
    bool guessed = false;  // a value's character set was guessed

    CardSources sources;  // where each text came from

    // The property's place among the card's.
    int index_of(const VcardProperty* p) const {
        return p == nullptr ? -1 : static_cast<int>(p - card.properties.data());
    }

    Mapping(const VcardCard& c, const Charsets& cs, std::string_view unnamed_charset,
            std::vector<Known>& k, ContactBuilder& builder)
        : card(c), charsets(cs), unnamed(unnamed_charset), known(k), b(builder) {
        known.clear();
        b.clear();
        for (const VcardProperty& p : card.properties) {
            const Kind kind = kind_of(p.name);
            if (kind != Kind::other) {
                known.push_back({kind, preferred(p), &p});
            }
        }
    }

    // The value of p decoded, without a copy where nothing needs decoding.
    std::string_view decoded(const VcardProperty& p) {
        if (!needs_decoding(p, card.version, unnamed)) {
            return p.value;
        }
        Misfits told;
        scratch = decoded_value(p, card.version, charsets, told, unnamed);
        for (Misfit& misfit : told) {
            // The character set guessed is said once a card.
            if (misfit.kind != Misfit::Kind::guessed_charset || !guessed) {
                guessed = guessed || misfit.kind == Misfit::Kind::guessed_charset;
                b.tell(std::move(misfit));
            }
        }
        return scratch;
    }
    // A text value of p: decoded, unescaped, on one line.
    std::string text(const VcardProperty& p) {
        std::string out;
        unescape_into(out, decoded(p));
        return b.line(std::move(out));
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

// N's parts as the book keeps them: the additional names after the given ones, the suffix
// after the title. False when it gives no name.
bool map_name(Mapping& m) {
    const VcardProperty* n = m.first_of(Kind::n);
    if (n == nullptr) {
        return false;
    }
    m.sources.n = m.index_of(n);
    std::array<std::string_view, 5> parts;
    const std::size_t count = split_views(m.decoded(*n), ';', parts);
    bool any = false;
    const auto part = [&](std::size_t i) {
        std::string text = m.b.line(component(parts, count, i, " "));
        any = any || !text.empty();
        return text;
    };
    m.b.surname(part(0));
    m.b.given_name(part(1));
    m.b.additional_name(part(2));
    m.b.title(part(3));
    m.b.title_after(part(4));
    return any;
}

// FN where N gives no name, and only when it is a name: a card of this tool's for an entry
// without one names it by its e-mail, a telephone or the like. It is split as every whole name
// is: titles, given names, and the last word the surname. Where N gives a name, FN gives what
// N leaves empty, as every format's whole name beside the parts does (place_person_name).
void map_formatted_name(Mapping& m, const VcardProperty* fn, const std::string& name, bool named,
                        Contact& c) {
    bool stands_for_another = name == "(prázdná položka)";
    for (const std::size_t i : {field::email, field::telefon, field::mobil, field::url,
                                field::adresa, field::cp, field::psc}) {
        stands_for_another = stands_for_another || name == c.text[i];
    }
    if (stands_for_another) {
        return;
    }
    if (named) {
        place_person_name(c, std::move(c.text[field::jmeno]), std::move(c.text[field::prijmeni]),
                          std::move(c.text[field::titul]), name);
        return;
    }
    m.sources.fn = m.index_of(fn);
    place_person_name(c, "", "", "", name);
}

// A text value of p as the mapping reads it, with nothing told: for FN beside a name of N's,
// whose breaks and character set are N's business.
std::string quiet_text(const Mapping& m, const VcardProperty& p) {
    Misfits ignored;
    std::string out;
    unescape_into(out, decoded_value(p, m.card.version, m.charsets, ignored, m.unnamed));
    bool changed = false;
    return one_line(out, changed);
}

// The e-mails and web pages, the preferred first.
void map_emails_and_urls(Mapping& m) {
    m.each_of(Kind::email,
              [&](const VcardProperty& p) { m.b.email(m.text(p), 0, m.index_of(&p)); });
    m.each_of(Kind::url, [&](const VcardProperty& p) {
        m.b.url(m.b.line(std::string(m.decoded(p))), 0, m.index_of(&p));  // a URI as it is
    });
}

// The kind of a telephone number by its types: a fax, a pager and the lines the book has no
// field for are never a telephone, whatever else they list (TYPE=WORK,FAX, or 2.1's bare FAX);
// a cell number is a mobile; any other a voice line. other names the other kind.
PhoneKind kind_of_number(const VcardProperty& p, std::string_view& other) {
    if (p.has_type("FAX")) {
        return PhoneKind::fax;
    }
    if (p.has_type("PAGER")) {
        return PhoneKind::pager;
    }
    for (const std::string_view type : {"MODEM", "BBS", "TEXTPHONE"}) {
        if (p.has_type(type)) {
            other = type;
            return PhoneKind::other;
        }
    }
    return p.has_type("CELL") ? PhoneKind::mobile : PhoneKind::voice;
}

// Telephones: the cell numbers first, then the others in their order.
void map_telephones(Mapping& m) {
    for (const bool cells : {true, false}) {
        m.each_of(Kind::tel, [&](const VcardProperty& p) {
            std::string_view other;
            const PhoneKind kind = kind_of_number(p, other);
            if ((kind == PhoneKind::mobile) != cells) {
                return;
            }
            std::string number = m.text(p);
            // vCard 4.0's tel: URI, said to be one; a text that starts so is a text.
            if (same_ascii_letters(p.param("VALUE"), "URI") && number.size() > 4 &&
                same_ascii_letters(number.substr(0, 4), "TEL:")) {
                number = m.b.line(number.substr(4));
            }
            m.b.telephone(std::move(number), kind, 0, m.index_of(&p), other);
        });
    }
}

// The addresses, the preferred first, each the group of its place among them; the house
// number of this tool's own cards, said apart where the street alone would not give it back.
void map_addresses(Mapping& m) {
    int group = 0;
    m.each_of(Kind::adr, [&](const VcardProperty& p) {
        std::array<std::string_view, 7> parts;
        const std::size_t count = split_views(m.decoded(p), ';', parts);
        PostalAddress& a = m.b.address(group++, m.index_of(&p));
        std::string* const into[] = {&a.po_box, &a.extended, &a.street, &a.city,
                                     &a.region, &a.postcode, &a.country};
        for (std::size_t i = 0; i < 7 && i < count; ++i) {
            if (!parts[i].empty()) {  // most cards have nothing else: nothing to take apart
                *into[i] = m.b.line(component(parts, count, i, i == 5 ? " " : ", "));
            }
        }
    });
    const VcardProperty* hint = group == 0 ? nullptr : m.first_of(Kind::house_number);
    m.sources.house_number = m.index_of(hint);
    if (hint != nullptr) {
        m.b.house_number(m.text(*hint));
    }
}

// What says the card is a group of contacts or a mailing list ("KIND:group"), or empty: a
// KIND or X-ADDRESSBOOKSERVER-KIND of "group", an X-EVOLUTION-LIST of "TRUE". Other kinds (an
// organisation, a place) are entries.
std::string group_mark(Mapping& m) {
    std::string mark;
    m.each_of(Kind::kind, [&](const VcardProperty& p) {
        const std::string value(without_blanks(p.value));
        const bool group = p.name == "X-EVOLUTION-LIST" ? same_ascii_letters(value, "TRUE")
                                                        : same_ascii_letters(value, "group");
        if (group && mark.empty()) {
            mark = p.name + ":" + value;
        }
    });
    return mark;
}

// The name a group goes by: its FN, else its N.
std::string group_name(Mapping& m) {
    if (const VcardProperty* fn = m.first_of(Kind::fn); fn != nullptr) {
        return m.text(*fn);
    }
    if (const VcardProperty* n = m.first_of(Kind::n); n != nullptr) {
        std::array<std::string_view, 5> parts;
        const std::size_t count = split_views(m.decoded(*n), ';', parts);
        return m.b.line(component(parts, count, 0, " "));
    }
    return {};
}

}  // namespace

bool wanted_property(std::string_view name) {
    return kind_of(name) != Kind::other;
}

bool needs_decoding(const VcardProperty& p, std::string_view version, std::string_view unnamed) {
    if (!p.param("ENCODING").empty()) {
        return true;
    }
    const std::string_view charset = p.param("CHARSET");
    if (!charset.empty()) {
        return !same_ascii_letters(charset, "UTF-8") && !same_ascii_letters(charset, "UTF8");
    }
    return !takes_as_utf8(p.value, version, unnamed);
}

std::string decoded_value(const VcardProperty& p, std::string_view version,
                          const Charsets& charsets, Misfits& misfits, std::string_view unnamed) {
    std::string bytes;
    const std::string_view encoding = p.param("ENCODING");
    if (same_ascii_letters(encoding, "QUOTED-PRINTABLE")) {
        quoted_printable(p.value, bytes);
    } else if (same_ascii_letters(encoding, "BASE64") || same_ascii_letters(encoding, "B")) {
        decode_base64_leniently(p.value, bytes);
    } else {
        bytes = p.value;
    }
    std::string_view charset = p.param("CHARSET");
    if (charset.empty()) {
        if (takes_as_utf8(bytes, version, unnamed)) {
            return bytes;
        }
        if (unnamed.empty()) {
            // No UTF-8, no character set named: what Czech Windows writes.
            misfits.push_back({Misfit::Kind::guessed_charset, p.name, "windows-1250"});
            CharsetChoice windows;
            windows.charset = Charset::windows1250;
            return to_utf8(bytes, windows);
        }
        charset = unnamed;
    }
    if (same_ascii_letters(charset, "UTF-8") || same_ascii_letters(charset, "UTF8")) {
        return bytes;
    }
    std::string utf8;
    if (charsets.decode(charset, bytes, utf8)) {
        return utf8;
    }
    misfits.push_back({Misfit::Kind::unknown_charset, p.name, std::string(charset)});
    return bytes;
}

Contact contact_of_card(const VcardCard& card, const Charsets& charsets, Misfits& misfits,
                        CardSources* sources, std::string_view unnamed) {
    // Kept from card to card, so that a card needs no allocation of their own.
    static std::vector<Known> known;
    static ContactBuilder builder;
    Mapping m(card, charsets, unnamed, known, builder);
    if (const std::string mark = group_mark(m); !mark.empty()) {
        misfits.push_back({Misfit::Kind::group, mark, group_name(m)});
        if (sources != nullptr) {
            *sources = CardSources{};
        }
        return Contact{};
    }
    const bool named = map_name(m);
    map_emails_and_urls(m);
    map_telephones(m);
    map_addresses(m);
    // FN is read where N gives no name, before the rest is placed: its line breaks are told
    // with the others.
    const VcardProperty* fn = m.first_of(Kind::fn);
    const std::string fn_text = fn == nullptr ? std::string() : named ? "" : m.text(*fn);
    for (const std::string& name : card.dropped) {
        if (!silent(name)) {
            m.b.not_kept(name);
        }
    }
    ContactBuilder::Placed placed;
    Contact c = m.b.build(misfits, &placed);
    const bool parts_left = c.text[field::titul].empty() || c.text[field::jmeno].empty() ||
                            c.text[field::prijmeni].empty();
    if (fn != nullptr && (!named || parts_left)) {
        map_formatted_name(m, fn, named ? quiet_text(m, *fn) : fn_text, named, c);
    }
    if (sources != nullptr) {
        m.sources.email = placed.email;
        m.sources.url = placed.url;
        m.sources.telefon = placed.telefon;
        m.sources.mobil = placed.mobil;
        m.sources.adr = placed.address;
        *sources = m.sources;
    }
    return c;
}

// A decoded value as a plain line says it, for what an encoding carries a line cannot: a line
// break as "\n" (written as it is, it would end the line), a zero byte (no text holds one) as
// "?", as the book shows it.
std::string as_plain_line(std::string_view decoded) {
    std::string plain;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        const char ch = decoded[i];
        if (ch != '\r' && ch != '\n') {
            plain += ch == '\0' ? '?' : ch;
            continue;
        }
        // A lone backslash before the break was a backslash, and is said as one.
        const std::size_t text_end = plain.find_last_not_of('\\');
        const std::size_t slashes =
            plain.size() - (text_end == std::string::npos ? 0 : text_end + 1);
        plain += slashes % 2 == 1 ? "\\\\n" : "\\n";
        i += ch == '\r' && i + 1 < decoded.size() && decoded[i + 1] == '\n' ? 1 : 0;
    }
    return plain;
}
