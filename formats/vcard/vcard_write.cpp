#include "formats/vcard/vcard_write.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "base/cp852.h"
#include "formats/entry/address.h"

namespace {

constexpr std::size_t fold_width = 75;

bool continuation_byte(char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

void append_folded(std::string& out, std::string_view line) {
    ::append_folded(out, line, "\r\n");
}

// Ends the content line that starts at line_start in out: folded where it is too long, then
// CRLF. Most lines are short, and are written in place without a copy.
void fold_tail(std::string& out, std::size_t line_start) {
    const std::string line = out.substr(line_start);
    out.resize(line_start);
    append_folded(out, line);
}

inline void end_line(std::string& out, std::size_t line_start) {
    if (out.size() - line_start > fold_width) [[unlikely]] {
        fold_tail(out, line_start);
    }
    out.append("\r\n", 2);
}

void append_line(std::string& out, std::string_view line) {
    const std::size_t start = out.size();
    out.append(line);
    end_line(out, start);
}

// The bytes a text value escapes: backslash, comma, semicolon and line break.
constexpr std::array<bool, 256> escaped_bytes = [] {
    std::array<bool, 256> t{};
    for (const unsigned char c : {'\\', ',', ';', '\n'}) {
        t[c] = true;
    }
    return t;
}();

}  // namespace

void append_folded(std::string& out, std::string_view line, std::string_view newline) {
    std::size_t room = fold_width;
    while (line.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && continuation_byte(line[cut])) {
            --cut;  // never inside a character
        }
        if (cut == 0) {
            cut = room;  // bytes that are no character (a card from elsewhere): cut anywhere
        }
        // A CR in a value (a card from elsewhere) before the break would be read as the
        // line's end: the break goes before the CRs, or after them where nothing else comes
        // before it.
        std::size_t before = cut;
        while (before > 0 && line[before - 1] == '\r') {
            --before;
        }
        if (before > 0) {
            cut = before;
        } else {
            while (cut < line.size() && line[cut - 1] == '\r') {
                ++cut;  // nothing but CRs so far: the line takes the byte after them
            }
        }
        out.append(line.substr(0, cut));
        out += newline;
        out += ' ';
        line.remove_prefix(cut);
        room = fold_width - 1;
    }
    out.append(line);
}

void append_escaped(std::string& out, std::string_view text) {
    std::size_t plain = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (escaped_bytes[static_cast<unsigned char>(text[i])]) [[unlikely]] {
            out.append(text.data() + plain, i - plain);
            out += '\\';
            out += text[i] == '\n' ? 'n' : text[i];
            plain = i + 1;
        }
    }
    out.append(text.data() + plain, text.size() - plain);
}

namespace {

// A property with one text value.
void append_property(std::string& out, std::string_view name, std::string_view value,
                     bool escape = true) {
    const std::size_t start = out.size();
    out += name;
    if (escape) {
        append_escaped(out, value);
    } else {
        out += value;
    }
    end_line(out, start);
}

bool has_digit_start(std::string_view word) {
    return !word.empty() && word[0] >= '0' && word[0] <= '9';
}

}  // namespace

bool needs_house_number(std::string_view adresa, std::string_view cp, bool utf8) {
    if (cp.empty()) {
        // The street as a reader takes it: without spaces at its ends.
        while (!adresa.empty() && adresa.back() == ' ') {
            adresa.remove_suffix(1);
        }
        std::string_view a;
        std::string_view c;
        split_street_view(adresa, a, c, utf8);
        return !c.empty();
    }
    return adresa.empty() || adresa.back() == ' ' || cp.find(' ') != std::string_view::npos ||
           !has_digit_start(cp);
}

std::size_t format_uid(char (&buffer)[48], std::uint64_t hash, unsigned nth) {
    constexpr std::string_view prefix = "adresar-";
    constexpr char digits[] = "0123456789abcdef";
    std::size_t n = prefix.copy(buffer, prefix.size());
    for (int shift = 60; shift >= 0; shift -= 4) {
        buffer[n++] = digits[(hash >> shift) & 0xF];
    }
    if (nth > 1) {
        const int more = std::snprintf(buffer + n, sizeof buffer - n, "-%u", nth);
        n += more > 0 ? static_cast<std::size_t>(more) : 0;
    }
    return n;
}

std::string entry_uid(std::uint64_t hash, unsigned nth) {
    char buffer[48];
    return std::string(buffer, format_uid(buffer, hash, nth));
}

bool is_own_file_name(std::string_view name, std::uint64_t& hash, unsigned& nth) {
    constexpr std::string_view prefix = "adresar-";
    constexpr std::string_view suffix = ".vcf";
    if (name.size() < prefix.size() + 16 + suffix.size() ||
        name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix) {
        return false;
    }
    std::string_view rest = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    hash = 0;
    for (std::size_t i = 0; i < 16; ++i) {
        const char ch = rest[i];
        const int digit = ch >= '0' && ch <= '9'   ? ch - '0'
                          : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                                                   : -1;
        if (digit < 0) {
            return false;
        }
        hash = (hash << 4) | static_cast<std::uint64_t>(digit);
    }
    rest.remove_prefix(16);
    nth = 1;
    if (rest.empty()) {
        return true;
    }
    if (rest[0] != '-' || rest.size() < 2 || rest.size() > 6 || rest[1] == '0') {
        return false;
    }
    nth = 0;
    for (const char ch : rest.substr(1)) {
        if (ch < '0' || ch > '9') {
            return false;
        }
        nth = nth * 10 + static_cast<unsigned>(ch - '0');
    }
    return nth >= 2;
}

namespace {

// The texts of a contact, in UTF-8.
struct ContactTexts {
    static constexpr bool utf8 = true;
    const Contact& c;
    std::string_view view(std::size_t i) const { return c.text[i]; }
    void append(std::string& out, std::size_t i, bool escape = true) const {
        if (escape) {
            append_escaped(out, c.text[i]);
        } else {
            out += c.text[i];
        }
    }
};

// What each code page 852 byte becomes in a card: its UTF-8 form, escaped in a text value.
struct Form {
    char bytes[3];
    std::uint8_t length;
};
struct Forms {
    std::array<Form, 256> text{};  // in a text value
    std::array<Form, 256> raw{};   // in a URI
    Forms() {
        for (int b = 0; b < 256; ++b) {
            std::string utf8 = cp852_to_utf8(std::string(1, static_cast<char>(b)));
            Form f{};
            std::copy(utf8.begin(), utf8.end(), f.bytes);
            f.length = static_cast<std::uint8_t>(utf8.size());
            raw[b] = f;
            if (escaped_bytes[b]) {
                f.bytes[0] = '\\';
                f.bytes[1] = b == '\n' ? 'n' : static_cast<char>(b);
                f.length = 2;
            }
            text[b] = f;
        }
    }
};

// The texts of a record straight from the book, converted as they are written.
struct RecordTexts {
    static constexpr bool utf8 = false;
    std::array<std::string_view, field_count> texts;
    std::string_view view(std::size_t i) const { return texts[i]; }
    void append(std::string& out, std::size_t i, bool escape = true) const {
        static const Forms forms;
        const auto& table = escape ? forms.text : forms.raw;
        char buffer[sizeof(polozka::mobil) * 3 + sizeof(Form)];
        char* to = buffer;
        for (const char ch : texts[i]) {
            const Form& f = table[static_cast<unsigned char>(ch)];
            std::memcpy(to, &f, sizeof f);  // four bytes at once: the buffer has room
            to += f.length;
        }
        out.append(buffer, static_cast<std::size_t>(to - buffer));
    }
};

// One card from texts in either form; the checks look at spaces and digits only, which are the
// same bytes in code page 852 and in UTF-8.
template <typename Texts>
void write_card(std::string& out, const Texts& t, bool version4, std::string_view uid) {
    append_line(out, "BEGIN:VCARD");
    append_line(out, version4 ? "VERSION:4.0" : "VERSION:3.0");
    append_property(out, "UID:", uid);

    std::size_t start = out.size();
    out += "N:";
    t.append(out, field::prijmeni);
    out += ';';
    t.append(out, field::jmeno);
    out += ";;";
    t.append(out, field::titul);
    out += ';';
    end_line(out, start);

    // A card always has a name to show: the entry's name, or else what there is to reach it by.
    start = out.size();
    out += "FN:";
    bool named = false;
    for (const std::size_t i : {field::titul, field::jmeno, field::prijmeni}) {
        if (!t.view(i).empty()) {
            if (named) {
                out += ' ';
            }
            t.append(out, i);
            named = true;
        }
    }
    for (const std::size_t i : {field::email, field::telefon, field::mobil, field::url,
                                field::adresa, field::cp, field::psc}) {
        if (!named && !t.view(i).empty()) {
            t.append(out, i);
            named = true;
        }
    }
    if (!named) {
        out += "(prázdná položka)";
    }
    end_line(out, start);

    const auto property = [&](std::string_view name, std::size_t i, bool escape = true) {
        if (!t.view(i).empty()) {
            const std::size_t line = out.size();
            out += name;
            t.append(out, i, escape);
            end_line(out, line);
        }
    };
    property(version4 ? "EMAIL:" : "EMAIL;TYPE=INTERNET:", field::email);
    property("URL:", field::url, false);  // a URI: not escaped
    property(version4 ? "TEL;TYPE=voice:" : "TEL;TYPE=VOICE:", field::telefon);
    property(version4 ? "TEL;TYPE=cell:" : "TEL;TYPE=CELL:", field::mobil);
    const std::string_view adresa = t.view(field::adresa);
    const std::string_view cp = t.view(field::cp);
    if (!adresa.empty() || !cp.empty() || !t.view(field::psc).empty()) {
        start = out.size();
        out += "ADR:;;";
        t.append(out, field::adresa);
        if (!adresa.empty() && !cp.empty()) {
            out += ' ';
        }
        t.append(out, field::cp);
        out += ";;;";
        t.append(out, field::psc);
        out += ';';
        end_line(out, start);
        // Where the street alone would not give the house number back, it is said apart.
        if (needs_house_number(adresa, cp, Texts::utf8)) {
            start = out.size();
            out += "X-ADRESAR-CP:";
            t.append(out, field::cp);
            end_line(out, start);
        }
    }
    append_line(out, "END:VCARD");
}

// A control character has no place in a card: the contact with "?" instead, and told.
Contact cleaned(const Contact& c, Misfits& misfits) {
    Contact clean = c;
    for (std::size_t i = 0; i < field_count; ++i) {
        if (has_control(c.text[i])) {
            clean.text[i] = shown(c.text[i]);
            misfits.push_back({Misfit::Kind::control_characters, std::string(field_names[i]), ""});
        }
    }
    return clean;
}

}  // namespace

void write_vcard(std::string& out, const Contact& c, bool version4, std::string_view uid,
                 Misfits& misfits) {
    bool control = false;
    for (const std::string& text : c.text) {
        control = control || has_control(text);
    }
    if (control) {
        const Contact clean = cleaned(c, misfits);
        write_card(out, ContactTexts{clean}, version4, uid);
    } else {
        write_card(out, ContactTexts{c}, version4, uid);
    }
}

void write_vcard(std::string& out, const polozka& pol, bool version4, std::string_view uid,
                 Misfits& misfits) {
    write_vcard(out, pol, stored_texts(pol), version4, uid, misfits);
}

void write_vcard(std::string& out, const polozka& pol, const RecordViews& texts, bool version4,
                 std::string_view uid, Misfits& misfits) {
    const RecordTexts t{texts};
    if (has_control(texts)) {
        write_vcard(out, contact_of(pol), version4, uid, misfits);
    } else {
        write_card(out, t, version4, uid);
    }
}
