#include "adresar-tool/vcard_write.h"

#include <cstdio>

namespace {

constexpr std::size_t fold_width = 75;

bool continuation_byte(char ch) {
    return (static_cast<unsigned char>(ch) & 0xC0) == 0x80;
}

// Appends a content line, folded: each physical line holds at most 75 octets, the ones after
// the first starting with a space.
void append_line(std::string& out, std::string_view line) {
    std::size_t room = fold_width;
    while (line.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && continuation_byte(line[cut])) {
            --cut;  // never inside a character
        }
        out.append(line.substr(0, cut));
        out += "\r\n ";
        line.remove_prefix(cut);
        room = fold_width - 1;
    }
    out.append(line);
    out += "\r\n";
}

// A text value escaped: backslash, comma, semicolon and line break.
std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char ch : text) {
        switch (ch) {
            case '\\':
                out += "\\\\";
                break;
            case ',':
                out += "\\,";
                break;
            case ';':
                out += "\\;";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += ch;
        }
    }
    return out;
}

// The field's text, with control characters made "?" and told.
std::string clean(const Contact& c, std::size_t i, std::vector<std::string>& warnings) {
    const std::string& text = c.text[i];
    if (!has_control(text)) {
        return text;
    }
    warnings.push_back(std::string(field_label(i)) + ": řídicí znaky nahrazeny „?“");
    return shown(text);
}

bool has_digit_start(std::string_view word) {
    return !word.empty() && word[0] >= '0' && word[0] <= '9';
}

}  // namespace

std::string entry_uid(std::uint64_t hash, unsigned nth) {
    char text[48];
    if (nth <= 1) {
        std::snprintf(text, sizeof text, "adresar-%016llx", static_cast<unsigned long long>(hash));
    } else {
        std::snprintf(text, sizeof text, "adresar-%016llx-%u",
                      static_cast<unsigned long long>(hash), nth);
    }
    return text;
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

std::string join_street(const std::string& adresa, const std::string& cp) {
    if (adresa.empty() || cp.empty()) {
        return adresa + cp;
    }
    return adresa + " " + cp;
}

void split_street(std::string_view street, std::string& adresa, std::string& cp) {
    const std::size_t space = street.rfind(' ');
    if (space != std::string_view::npos && space > 0 && has_digit_start(street.substr(space + 1))) {
        adresa = std::string(street.substr(0, space));
        cp = std::string(street.substr(space + 1));
        while (!adresa.empty() && adresa.back() == ' ') {
            adresa.pop_back();
        }
        return;
    }
    adresa = std::string(street);
    cp.clear();
}

void write_vcard(std::string& out, const Contact& c, bool version4, std::string_view uid,
                 std::vector<std::string>& warnings) {
    std::array<std::string, field_count> t;
    for (std::size_t i = 0; i < field_count; ++i) {
        t[i] = clean(c, i, warnings);
    }
    append_line(out, "BEGIN:VCARD");
    append_line(out, version4 ? "VERSION:4.0" : "VERSION:3.0");
    append_line(out, "UID:" + escaped(uid));
    append_line(out, "N:" + escaped(t[field::prijmeni]) + ";" + escaped(t[field::jmeno]) + ";;" +
                         escaped(t[field::titul]) + ";");
    // A card always has a name to show: the entry's name, or else what there is to reach it by.
    Contact cleaned;
    cleaned.text = t;
    std::string name = full_name(cleaned);
    for (const std::size_t i : {field::email, field::telefon, field::mobil, field::url,
                                field::adresa, field::cp, field::psc}) {
        if (name.empty()) {
            name = t[i];
        }
    }
    append_line(out, "FN:" + escaped(name.empty() ? "(prázdná položka)" : name));
    if (!t[field::email].empty()) {
        append_line(out, (version4 ? "EMAIL:" : "EMAIL;TYPE=INTERNET:") + escaped(t[field::email]));
    }
    if (!t[field::url].empty()) {
        append_line(out, "URL:" + t[field::url]);  // a URI: not escaped
    }
    if (!t[field::telefon].empty()) {
        append_line(
            out, (version4 ? "TEL;TYPE=voice:" : "TEL;TYPE=VOICE:") + escaped(t[field::telefon]));
    }
    if (!t[field::mobil].empty()) {
        append_line(out,
                    (version4 ? "TEL;TYPE=cell:" : "TEL;TYPE=CELL:") + escaped(t[field::mobil]));
    }
    const std::string street = join_street(t[field::adresa], t[field::cp]);
    if (!street.empty() || !t[field::psc].empty()) {
        append_line(out, "ADR:;;" + escaped(street) + ";;;" + escaped(t[field::psc]) + ";");
        // Where the street alone would not give the house number back, it is said apart.
        std::string adresa;
        std::string cp;
        split_street(street, adresa, cp);
        if (adresa != t[field::adresa] || cp != t[field::cp]) {
            append_line(out, "X-ADRESAR-CP:" + escaped(t[field::cp]));
        }
    }
    append_line(out, "END:VCARD");
}
