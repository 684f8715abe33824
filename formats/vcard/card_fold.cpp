#include "formats/vcard/card_fold.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/ascii.h"
#include "base/cp852.h"
#include "formats/entry/telephone.h"
#include "formats/vcard/vcard_map.h"
#include "formats/vcard/vcard_write.h"

namespace {

// What makes the card the card it is, and its name: the card that stays keeps its own.
bool identity_property(std::string_view name) {
    for (const char* own :
         {"BEGIN", "END", "VERSION", "UID", "REV", "PRODID", "N", "FN", "KIND", "CLIENTPIDMAP"}) {
        if (name == own) {
            return true;
        }
    }
    return name.substr(0, 10) == "X-ADRESAR-";
}

// What a card holds at most once, of what is folded.
bool held_once(std::string_view name) {
    for (const char* once : {"BDAY", "ANNIVERSARY", "GENDER", "SORT-STRING", "CLASS"}) {
        if (name == once) {
            return true;
        }
    }
    return false;
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char ch) { return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch; });
    return out;
}

// True when the value is base64: data (a photo, a key), not text in a character set.
bool holds_data(const VcardProperty& p) {
    const std::string_view encoding = p.param("ENCODING");
    return same_ascii_letters(encoding, "BASE64") || same_ascii_letters(encoding, "B");
}

// A value's text as the card mapping takes it: a byte that is no UTF-8 character stands for "?".
std::string as_text(std::string decoded) {
    if (valid_utf8(decoded)) {
        return decoded;
    }
    std::string text;
    for (std::size_t at = 0; at < decoded.size();) {
        const char32_t c = next_utf8(decoded, at);
        if (c == U'\uFFFD') {
            text += '?';
        } else {
            append_utf8(text, c);
        }
    }
    return text;
}

// A text value as a card of that version means it, on one line as a card says it anywhere (a
// line break as "\n").
std::string meant_line(const VcardProperty& p, std::string_view version, const Charsets& charsets) {
    Misfits ignored;
    return as_plain_line(as_text(decoded_value(p, version, charsets, ignored)));
}

// A property as two cards are compared by: its name and its value as meant, decoded (data as
// its base64 says it, which a card of any version means alike); an e-mail without case, a
// telephone by its digits.
std::string key_of(const VcardProperty& p, std::string_view version, const Charsets& charsets) {
    std::string value(without_blanks(holds_data(p) ? p.value : meant_line(p, version, charsets)));
    if (p.name == "EMAIL") {
        value = lower_ascii(value);
    } else if (p.name == "TEL") {
        std::string digits = telephone_digits(value);
        value = digits.empty() ? value : digits;
    }
    return p.name + '\n' + value;
}

bool preferred(const VcardProperty& p) {
    return p.has_type("PREF") || !p.param("PREF").empty();
}

// A TYPE's list without PREF.
std::string without_pref(std::string_view types) {
    std::string out;
    while (!types.empty()) {
        const std::size_t comma = types.find(',');
        const std::string_view type = types.substr(0, comma);
        if (!same_ascii_letters(without_blanks(type), "PREF")) {
            out += (out.empty() ? "" : ",");
            out += type;
        }
        types = comma == std::string_view::npos ? std::string_view() : types.substr(comma + 1);
    }
    return out;
}

// The head of a property written anew: in group, without PREF.
std::string head_of(const VcardProperty& p, std::string_view group) {
    std::string head;
    if (!group.empty()) {
        head += group;
        head += '.';
    }
    head += p.name;
    for (const auto& [key, given] : p.params) {
        const std::string value = key == "TYPE" ? without_pref(given) : given;
        if (key == "PREF" || value.empty()) {
            continue;
        }
        head += ';';
        head += key;
        head += '=';
        const bool quoted = value.find_first_of(";:") != std::string::npos;
        head += quoted ? "\"" + value + "\"" : value;
    }
    return head;
}

// The property without the parameters that say how its value is encoded.
VcardProperty without_encoding(VcardProperty p) {
    std::erase_if(p.params, [](const auto& param) {
        return same_ascii_letters(param.first, "ENCODING") ||
               same_ascii_letters(param.first, "CHARSET");
    });
    return p;
}

// The next physical line of raw without its break (LF, and the CRs before it); raw goes on after.
std::string_view next_line(std::string_view& raw) {
    const std::size_t lf = raw.find('\n');
    std::string_view line = raw.substr(0, lf);
    raw = lf == std::string_view::npos ? std::string_view() : raw.substr(lf + 1);
    while (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return line;
}

// A line's physical lines with the card's line break, without the white space it starts with
// (the reader passes over it where no line is open, but after a line it reads as that line's
// fold) and without the blank lines after it.
std::string with_newline(std::string_view raw, std::string_view newline) {
    std::string out;
    const std::size_t text = raw.find_first_not_of(" \t");
    raw.remove_prefix(text == std::string_view::npos ? raw.size() : text);
    while (!raw.empty()) {
        const std::string_view line = next_line(raw);
        if (!line.empty()) {
            out += line;
            out += newline;
        }
    }
    return out;
}

// Whether a line, as its bytes end, takes in the line after it: a quoted-printable value whose
// last line ends with "=" goes on in the next whatever it is, a base64 value of a 2.1 card in
// the next that is all base64. A blank line among its bytes ended it already.
bool goes_on(std::string_view raw, const VcardProperty& p, bool card_21) {
    std::string_view last;
    while (!raw.empty()) {
        const std::string_view line = next_line(raw);
        if (line.empty()) {
            return false;
        }
        last = line;
    }
    const std::string_view encoding = p.param("ENCODING");
    if (same_ascii_letters(encoding, "QUOTED-PRINTABLE")) {
        return !last.empty() && last.back() == '=';
    }
    return card_21 && (same_ascii_letters(encoding, "BASE64") || same_ascii_letters(encoding, "B"));
}

// A line to add, and whether the card mapping reads it.
struct Added {
    std::string bytes;
    bool mapped = false;
    std::string what;      // name and value, for a line left out
    bool goes_on = false;  // it takes in the line after it
};

// The lines added to a card.
class Folding {
  public:
    Folding(const ReadCard& card, const ReadCard& from, const Charsets& charsets)
        : card_(card), from_(from), charsets_(charsets) {
        for (const CardLine& line : card.document.lines) {
            present_.insert(key_of(line.property, card.document.version, charsets));
            if (held_once(line.property.name)) {
                once_.insert(line.property.name);
            }
            if (!line.property.group.empty()) {
                groups_.insert(lower_ascii(line.property.group));
            }
        }
    }

    void fold(std::string_view from_name, Fold& fold) {
        // The card's first VERSION says how the lines after it fold; those before it fold as
        // 3.0 and 4.0 do.
        bool read_as_21 = false;
        bool version_said = false;
        for (const CardLine& line : from_.document.lines) {
            const VcardProperty& p = line.property;
            if (p.name == "VERSION" && !version_said) {
                version_said = true;
                read_as_21 = from_.document.version == "2.1";
            }
            if (identity_property(p.name) ||
                !present_.insert(key_of(p, from_.document.version, charsets_)).second) {
                continue;
            }
            if (held_once(p.name) && once_.count(p.name) != 0) {
                note(p, from_name, fold);
                continue;
            }
            if (held_once(p.name)) {
                once_.insert(p.name);
            }
            const bool mapped = wanted_property(p.name);
            std::string bytes = written(line, read_as_21);
            const bool open = goes_on(bytes, p, card_.document.version == "2.1");
            added_.push_back(
                {std::move(bytes), mapped, mapped ? p.name + " " + p.value : "", open});
        }
    }

    const std::vector<Added>& added() const { return added_; }

    // The card with the lines added that lines names, in that order. Each reads as the line it
    // is, whatever stands around it: a blank line goes after a line that would take in the next
    // one, and before an END that starts with white space (it would read as a fold).
    std::string bytes(const std::vector<std::size_t>& lines) const {
        CardDocument document = card_.document;
        CardLine& end = document.lines.back();  // END:VCARD
        const CardLine& last = document.lines[document.lines.size() - 2];
        bool open = goes_on(last.raw, last.property, document.version == "2.1");
        std::string text;
        for (const std::size_t i : lines) {
            text += open ? document.newline : "";
            text += added_[i].bytes;
            open = added_[i].goes_on;
        }
        const bool folds_end = end.raw.front() == ' ' || end.raw.front() == '\t';
        if (!text.empty() && (open || folds_end)) {
            text += document.newline;
        }
        end.raw = text + end.raw;
        return write_card_document(document);
    }

  private:
    // The other card's value of a property held once, in a NOTE.
    void note(const VcardProperty& p, std::string_view from_name, Fold& fold) {
        // Data (base64) as its text says it; a text as the card means it, where no zero byte
        // may stand (the card would read as binary data).
        Misfits ignored;
        std::string meant =
            holds_data(p) ? p.value
                          : as_text(decoded_value(p, from_.document.version, charsets_, ignored));
        std::replace(meant.begin(), meant.end(), '\0', '?');
        std::string text = p.name + " z karty " + std::string(from_name) + ": " +
                           std::string(without_blanks(meant));
        while (text.back() == '\r') {
            text.pop_back();  // it would be read as the line's break
        }
        std::string value;
        append_escaped(value, text);
        VcardProperty as_note;
        as_note.name = "NOTE";
        as_note.value = value;
        if (present_.insert(key_of(as_note, card_.document.version, charsets_)).second) {
            added_.push_back({fresh_line("NOTE:" + value), false, ""});
            fold.noted.push_back(p.name);
        }
    }

    // A line of the other card, folded as 2.1 folds or not, as this card holds it.
    std::string written(const CardLine& line, bool read_as_21) {
        const VcardProperty& p = line.property;
        const std::string group = group_for(p.group);
        // Where this card would read a text's bytes otherwise than the other card does (8-bit
        // text with no CHARSET: windows-1250 in a 2.1 card, UTF-8 in the others, where a byte
        // that is none stands for "?"), the value is
        // written anew as the other card meant it, in UTF-8 and without an encoding. Data
        // stays as it is.
        const std::string meant = meant_line(p, from_.document.version, charsets_);
        if (!holds_data(p) && meant != meant_line(p, card_.document.version, charsets_)) {
            return fresh_line(head_of(without_encoding(p), group) + ":" + meant);
        }
        const bool same_folding = read_as_21 == (card_.document.version == "2.1");
        if (group == p.group && !preferred(p) && same_folding) {
            return with_newline(line.raw, card_.document.newline);
        }
        // The head as written, in the group the card gives it, unless PREF must go.
        const bool as_written =
            !preferred(p) && std::string_view(line.head).substr(0, p.group.size()) == p.group;
        const std::string head =
            as_written ? group + line.head.substr(p.group.size()) : head_of(p, group);
        const std::string content = head + ":" + p.value;
        // A quoted-printable value is not folded: a fold after its "=" would read as its own
        // soft line break.
        // A CR at its end would be read as part of the line break, an "=" as a soft break: a
        // soft break after them keeps them (and a blank line then ends the value).
        if (same_ascii_letters(p.param("ENCODING"), "QUOTED-PRINTABLE")) {
            const bool keep_end =
                !p.value.empty() && (p.value.back() == '\r' || p.value.back() == '=');
            return content + (keep_end ? "=" : "") + card_.document.newline;
        }
        return fresh_line(content);
    }

    std::string fresh_line(const std::string& content) const {
        std::string out;
        if (card_.document.version == "2.1") {
            out = content;
        } else {
            append_folded(out, content, card_.document.newline);
        }
        return out + card_.document.newline;
    }

    // The other card's group as this card has it: the same name where this card does not use
    // it, else one of its own.
    std::string group_for(const std::string& group) {
        if (group.empty()) {
            return group;
        }
        const auto known = renamed_.find(lower_ascii(group));
        if (known != renamed_.end()) {
            return known->second;
        }
        std::string name = group;
        for (int n = 1; groups_.count(lower_ascii(name)) != 0; ++n) {
            name = "adresar" + std::to_string(n);
        }
        groups_.insert(lower_ascii(name));
        renamed_[lower_ascii(group)] = name;
        return name;
    }

    const ReadCard& card_;
    const ReadCard& from_;
    const Charsets& charsets_;
    std::set<std::string> present_;
    std::set<std::string> once_;
    std::set<std::string> groups_;
    std::map<std::string, std::string> renamed_;
    std::vector<Added> added_;
};

bool gives(std::string_view bytes, const Charsets& charsets, const polozka& record) {
    ReadCard back;
    std::string why;
    return read_card(bytes, charsets, back, why) && same_texts(back.record, record);
}

}  // namespace

bool fold_card(std::string_view bytes, const ReadCard& from, std::string_view from_name,
               const Charsets& charsets, Fold& fold, std::string& why) {
    fold = Fold{};
    ReadCard card;
    if (!read_card(bytes, charsets, card, why)) {
        return false;
    }
    Folding folding(card, from, charsets);
    folding.fold(from_name, fold);
    const std::vector<Added>& added = folding.added();
    // The lines the mapping does not read go in as they come; each it reads only where it
    // leaves what the card gives the book as it was, put after those taken so far, and again
    // until no more can be: the card folded again, with the lines taken in that order, tries the
    // ones left out just so, and takes nothing more.
    std::vector<std::size_t> taken;
    std::vector<std::size_t> left;
    for (std::size_t i = 0; i < added.size(); ++i) {
        (added[i].mapped ? left : taken).push_back(i);
    }
    for (bool more = true; more;) {
        more = false;
        for (auto it = left.begin(); it != left.end();) {
            taken.push_back(*it);
            if (gives(folding.bytes(taken), charsets, card.record)) {
                it = left.erase(it);
                more = true;
            } else {
                taken.pop_back();
                ++it;
            }
        }
    }
    for (const std::size_t i : left) {
        fold.left_out.push_back(added[i].what);
    }
    fold.bytes = folding.bytes(taken);
    return true;
}
