#include "formats/vcard/card_merge.h"

#include <algorithm>
#include <array>
#include <map>

#include "base/ascii.h"
#include "formats/vcard/vcard_map.h"
#include "formats/vcard/vcard_write.h"

namespace {

// The components of a structured value between its unescaped semicolons, escapes kept; the
// last of at most `most` takes whatever is left.
std::vector<std::string> components(std::string_view value, std::size_t most) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
        } else if (value[i] == ';' && parts.size() + 1 < most) {
            parts.emplace_back(value.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.emplace_back(value.substr(start));
    return parts;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            out += ';';
        }
        out += parts[i];
        // A backslash that ended its component was a backslash: before a separator it would
        // escape it, so it is said as one.
        const std::size_t text_end = parts[i].find_last_not_of('\\');
        const std::size_t slashes =
            parts[i].size() - (text_end == std::string::npos ? 0 : text_end + 1);
        if (i + 1 < parts.size() && slashes % 2 == 1) {
            out += '\\';
        }
    }
    return out;
}

std::string escaped(std::string_view text) {
    std::string out;
    append_escaped(out, text);
    return out;
}

// The card's lines being changed: each line of the document replaced, removed or kept, and new
// lines put before END.
class Edit {
  public:
    Edit(const ReadCard& card, const Charsets& charsets)
        : card_(card), charsets_(charsets), document_(card.document) {}

    const CardLine& line(int property) const { return document_.lines[at(property)]; }

    // The first property of that name, or -1.
    int first(std::string_view name) const {
        const auto& properties = card_.card.properties;
        for (std::size_t i = 0; i < properties.size(); ++i) {
            if (properties[i].name == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // The value of a property's line in its plain form: decoded where the card encoded it.
    std::string plain_value(int property) const {
        const VcardProperty& p = line(property).property;
        if (!needs_decoding(p, document_.version)) {
            return p.value;
        }
        Misfits ignored;
        return as_plain_line(decoded_value(p, document_.version, charsets_, ignored));
    }

    // The line with a new value; its group, name and parameters stay, an encoding of the old
    // value goes.
    // The blank lines after a line stay: they end it, and a line after them that starts with
    // white space would otherwise be read as a fold of the line before.
    void set(int property, std::string_view value) {
        CardLine& l = document_.lines[at(property)];
        const std::string after = l.raw.substr(std::min(l.own, l.raw.size()));
        l.raw.clear();
        append_line(l.raw, head_without_encoding(l) + ":" + std::string(value));
        l.own = l.raw.size();
        l.raw += after;
    }
    void remove(int property) {
        CardLine& l = document_.lines[at(property)];
        l.raw.erase(0, std::min(l.own, l.raw.size()));
        l.own = 0;
    }
    void add(const std::string& content) { append_line(added_, content); }
    // A new line in front of a property's (where a reader meets it first).
    void add_before(int property, const std::string& content) {
        append_line(before_[at(property)], content);
    }
    bool version4() const { return document_.version == "4.0"; }

    std::string bytes() {
        if (!added_.empty()) {
            before_[document_.lines.size() - 1] += added_;  // before END:VCARD
        }
        CardDocument written = document_;
        std::string out = document_.before;  // the card as written so far, in UTF-8
        bool as_it_was = true;               // the card up to here stands as it stood
        for (std::size_t i = 0; i < document_.lines.size(); ++i) {
            const std::string& raw = document_.lines[i].raw;
            as_it_was = as_it_was && before_[i].empty();
            const std::size_t start = out.size();
            out += before_[i];
            if (!as_it_was && needs_empty_line(raw, out)) {
                out += document_.newline;
            }
            out += raw;
            written.lines[i].raw = out.substr(start);
            as_it_was = raw == card_.document.lines[i].raw;
        }
        return write_card_document(written);  // in the file's own form of Unicode
    }

  private:
    // A line that begins with white space stands on its own only after an empty line (the end
    // of a 2.1 base64 value): after any other it would continue that one. Where the merge
    // changed what stands before it, an empty line goes before it again.
    bool needs_empty_line(std::string_view raw, std::string_view written) const {
        const bool after_empty_line = written.ends_with("\n\n") || written.ends_with("\n\r\n");
        return !after_empty_line && !raw.empty() && (raw.front() == ' ' || raw.front() == '\t');
    }

    // A line written anew, with the card's line break: folded as 3.0 and 4.0 fold, not in a 2.1
    // card, whose readers keep the white space a fold begins with.
    void append_line(std::string& out, const std::string& content) const {
        if (document_.version == "2.1") {
            out += content;
        } else {
            append_folded(out, content, document_.newline);
        }
        out += document_.newline;
    }

    std::size_t at(int property) const { return card_.index[static_cast<std::size_t>(property)]; }
    // The head as written; rebuilt without ENCODING and CHARSET where it had them.
    std::string head_without_encoding(const CardLine& l) const {
        const VcardProperty& p = l.property;
        if (p.param("ENCODING").empty() && p.param("CHARSET").empty() &&
            !needs_decoding(p, document_.version)) {
            return l.head;
        }
        // The head as written, but for its ENCODING and CHARSET parameters (2.1's bare
        // encodings among them): the new value is plain UTF-8.
        std::string head;
        std::string_view rest = l.head;
        bool first = true;
        while (true) {
            const std::size_t end = parameter_end(rest);
            const std::string_view part = rest.substr(0, end);
            // Appended piece by piece: GCC 12's -Wrestrict takes "" + std::string(...) for an
            // overlap in a Release build.
            if (first || !names_encoding(part)) {
                if (!first) {
                    head += ';';
                }
                head += part;
            }
            first = false;
            if (end == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(end + 1);
        }
        if (document_.version == "2.1") {
            head += ";CHARSET=UTF-8";  // a 2.1 value is ASCII unless it says otherwise
        }
        return head;
    }

    // Where a head's part ends: its first semicolon outside quotes.
    static std::size_t parameter_end(std::string_view head) {
        bool quoted = false;
        for (std::size_t i = 0; i < head.size(); ++i) {
            if (head[i] == '"') {
                quoted = !quoted;
            } else if (head[i] == ';' && !quoted) {
                return i;
            }
        }
        return std::string_view::npos;
    }

    // True for a parameter that says the value's encoding or character set.
    static bool names_encoding(std::string_view part) {
        const std::string_view key = without_blanks(part.substr(0, part.find('=')));
        for (const char* name :
             {"ENCODING", "CHARSET", "QUOTED-PRINTABLE", "BASE64", "B", "8BIT", "7BIT"}) {
            if (same_ascii_letters(key, name)) {
                return true;
            }
        }
        return false;
    }

    const ReadCard& card_;
    const Charsets& charsets_;
    CardDocument document_;
    std::map<std::size_t, std::string> before_;  // new lines in front of a line of the card
    std::string added_;
};

// The name the card shows: the entry's, or what it can be reached by (as a new card says it).
std::string formatted_name(const Contact& e) {
    const std::string name = full_name(e);
    if (!name.empty()) {
        return name;
    }
    for (const std::size_t i : {field::email, field::telefon, field::mobil, field::url,
                                field::adresa, field::cp, field::psc}) {
        if (!e.text[i].empty()) {
            return e.text[i];
        }
    }
    return "(prázdná položka)";
}

void merge_name(Edit& edit, const CardSources& s, const Contact& was, const Contact& e) {
    // A name read from FN (N gave none) is read so only while N stays without one and FN is
    // not also the card's e-mail or a telephone: once anything changes, all of it goes to N.
    const bool from_fn = s.fn >= 0 && was.text != e.text;
    const bool titul = from_fn || was.text[field::titul] != e.text[field::titul];
    const bool jmeno = from_fn || was.text[field::jmeno] != e.text[field::jmeno];
    const bool prijmeni = from_fn || was.text[field::prijmeni] != e.text[field::prijmeni];
    if (!titul && !jmeno && !prijmeni) {
        return;
    }
    std::string fn_value = escaped(formatted_name(e));
    if (s.n >= 0) {
        std::vector<std::string> n = components(edit.plain_value(s.n), 5);
        n.resize(std::max<std::size_t>(n.size(), 5));
        if (prijmeni) {
            n[0] = escaped(e.text[field::prijmeni]);
        }
        if (jmeno) {
            n[1] = escaped(e.text[field::jmeno]);
            n[2].clear();  // additional names joined the given ones
        }
        if (titul) {
            n[3] = escaped(e.text[field::titul]);
            n[4].clear();  // a suffix joined the title
        }
        // A part the entry took from FN, N having none, goes into N, which FN is made of now.
        const auto blank = [&](std::size_t i) { return without_blanks(n[i]).empty(); };
        const auto fill = [&](std::size_t i, bool with_next, std::size_t f) {
            if (blank(i) && (!with_next || blank(i + 1)) && !e.text[f].empty()) {
                n[i] = escaped(e.text[f]);
            }
        };
        fill(0, false, field::prijmeni);
        fill(1, true, field::jmeno);
        fill(3, true, field::titul);
        edit.set(s.n, joined(n));
        // The name the card shows, from all of N: a title longer than the book's field, or a
        // suffix, stays in it.
        std::string shown;
        for (const std::size_t i : {3, 1, 2, 0, 4}) {
            if (!without_blanks(n[i]).empty()) {
                if (!shown.empty()) {
                    shown += ' ';
                }
                shown += n[i];
            }
        }
        if (!shown.empty()) {
            fn_value = shown;
        }
    } else {
        edit.add("N:" + escaped(e.text[field::prijmeni]) + ";" + escaped(e.text[field::jmeno]) +
                 ";;" + escaped(e.text[field::titul]) + ";");
    }
    const int fn = s.fn >= 0 ? s.fn : edit.first("FN");
    if (fn >= 0) {
        edit.set(fn, fn_value);
    } else {
        edit.add("FN:" + fn_value);
    }
}

// One property the book keeps in one field: replaced, removed when the entry has no text there
// any more, added when the card lacks it.
void merge_single(Edit& edit, int source, const std::string& was, const std::string& now,
                  const std::string& value, const std::string& added_head) {
    if (was == now) {
        return;
    }
    if (source >= 0 && now.empty()) {
        edit.remove(source);
    } else if (source >= 0) {
        edit.set(source, value);
    } else if (!now.empty()) {
        edit.add(added_head + ":" + value);
    }
}

void merge_telephone(Edit& edit, int source, const std::string& was, const std::string& now,
                     bool cell) {
    // A vCard 4.0 number said to be a URI stays one.
    const bool uri =
        source >= 0 && same_ascii_letters(edit.line(source).property.param("VALUE"), "URI");
    const std::string value = uri ? "tel:" + now : escaped(now);
    const std::string head = edit.version4() ? (cell ? "TEL;TYPE=cell" : "TEL;TYPE=voice")
                                             : (cell ? "TEL;TYPE=CELL" : "TEL;TYPE=VOICE");
    merge_single(edit, source, was, now, value, head);
}

void merge_address(Edit& edit, const CardSources& s, const Contact& was, const Contact& e) {
    const std::string& adresa = e.text[field::adresa];
    const std::string& cp = e.text[field::cp];
    const std::string& psc = e.text[field::psc];
    if (was.text[field::adresa] == adresa && was.text[field::cp] == cp &&
        was.text[field::psc] == psc) {
        return;
    }
    const std::string street = adresa + (!adresa.empty() && !cp.empty() ? " " : "") + cp;
    if (s.adr >= 0) {
        std::vector<std::string> adr = components(edit.plain_value(s.adr), 7);
        adr.resize(std::max<std::size_t>(adr.size(), 7));
        adr[2] = escaped(street);
        adr[5] = escaped(psc);
        const bool empty = std::all_of(
            adr.begin(), adr.end(), [](const std::string& c) { return without_blanks(c).empty(); });
        if (empty) {
            edit.remove(s.adr);
        } else {
            edit.set(s.adr, joined(adr));
        }
    } else if (!street.empty() || !psc.empty()) {
        edit.add("ADR:;;" + escaped(street) + ";;;" + escaped(psc) + ";");
    }
    // Where the street alone would not give the house number back, it is said apart; a card
    // without an address may hold such a line all the same, which the mapping reads once there
    // is one.
    const bool hint = !street.empty() && needs_house_number(adresa, cp, true);
    const int line = s.house_number >= 0 ? s.house_number : edit.first("X-ADRESAR-CP");
    if (hint && line >= 0) {
        edit.set(line, escaped(cp));
    } else if (hint) {
        edit.add("X-ADRESAR-CP:" + escaped(cp));
    } else if (line >= 0) {
        edit.remove(line);
    }
}

std::string uid_of(const CardDocument& document) {
    for (const CardLine& line : document.lines) {
        if (line.property.name == "UID") {
            return std::string(without_blanks(line.property.value));
        }
    }
    return {};
}

}  // namespace

bool read_card(std::string_view bytes, const Charsets& charsets, ReadCard& card, std::string& why) {
    card = ReadCard{};
    if (!read_card_document(bytes, card.document, why)) {
        return false;
    }
    card.card = card_of_document(card.document, &card.index);
    card.contact = contact_of_card(card.card, charsets, card.misfits, &card.sources);
    card.record = record_of(card.contact, card.misfits);
    card.uid = uid_of(card.document);
    return true;
}

namespace {

// The two telephones anew: the lines they came from removed, the entry's numbers added as a
// voice and a cell number. For where the lines they stood in would give them back in another
// field (a second cell number that held Telefon, once the first is gone, is the mobile).
void telephones_anew(Edit& edit, const CardSources& s, const Contact& e) {
    for (const int source : {s.telefon, s.mobil}) {
        if (source >= 0) {
            edit.remove(source);
        }
    }
    // In front of the card's other telephones, and preferred, so that a reader takes them first.
    const int first = edit.first("TEL");
    for (const bool cell : {true, false}) {
        const std::string& number = e.text[cell ? field::mobil : field::telefon];
        if (number.empty()) {
            continue;
        }
        const std::string line =
            std::string(edit.version4() ? (cell ? "TEL;TYPE=cell;PREF=1" : "TEL;TYPE=voice;PREF=1")
                                        : (cell ? "TEL;TYPE=CELL,PREF" : "TEL;TYPE=VOICE,PREF")) +
            ":" + escaped(number);
        if (first >= 0) {
            edit.add_before(first, line);
        } else {
            edit.add(line);
        }
    }
}

// What the card gives now, as the book would store it: only what differs is written. An e-mail
// or URL too long for the book stays on the card whole, whatever the entry holds there.
Contact as_stored(const ReadCard& card, const Contact& entry) {
    Contact was = contact_of(card.record);
    for (const std::size_t i : {field::email, field::url}) {
        if (left_out(card.misfits, i)) {
            was.text[i] = entry.text[i];
        }
    }
    return was;
}

std::string merge(const ReadCard& card, const Contact& entry, const Charsets& charsets,
                  bool telephones_whole) {
    const Contact was = as_stored(card, entry);
    const CardSources& s = card.sources;
    Edit edit(card, charsets);
    merge_name(edit, s, was, entry);
    merge_single(edit, s.email, was.text[field::email], entry.text[field::email],
                 escaped(entry.text[field::email]),
                 edit.version4() ? "EMAIL" : "EMAIL;TYPE=INTERNET");
    merge_single(edit, s.url, was.text[field::url], entry.text[field::url], entry.text[field::url],
                 "URL");
    if (telephones_whole) {
        telephones_anew(edit, s, entry);
    } else {
        merge_telephone(edit, s.telefon, was.text[field::telefon], entry.text[field::telefon],
                        false);
        merge_telephone(edit, s.mobil, was.text[field::mobil], entry.text[field::mobil], true);
    }
    merge_address(edit, s, was, entry);
    return edit.bytes();
}

// True when the card gives back each telephone the entry has.
bool telephones_come_back(const std::string& bytes, const Contact& entry,
                          const Charsets& charsets) {
    ReadCard back;
    std::string why;
    if (!read_card(bytes, charsets, back, why)) {
        return false;
    }
    const Contact now = contact_of(back.record);
    for (const std::size_t i : {field::telefon, field::mobil}) {
        if (!entry.text[i].empty() && now.text[i] != entry.text[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string merged_card(const ReadCard& card, const Contact& entry, const Charsets& charsets) {
    std::string merged = merge(card, entry, charsets, false);
    const Contact was = as_stored(card, entry);
    const bool telephones_changed = was.text[field::telefon] != entry.text[field::telefon] ||
                                    was.text[field::mobil] != entry.text[field::mobil];
    if (telephones_changed && !telephones_come_back(merged, entry, charsets)) {
        merged = merge(card, entry, charsets, true);
    }
    return merged;
}
