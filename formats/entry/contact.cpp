#include "formats/entry/contact.h"

#include <algorithm>
#include <cstring>

#include "base/cp852.h"
#include "base/hash.h"

std::string_view field_label(std::size_t i) {
    std::string_view label = fields[i].label;
    return label.substr(0, label.size() - 1);
}

namespace {

bool same_ignoring_case(std::string_view a, std::string_view b) {
    const auto lower = [](char ch) { return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

int field_by_name(std::string_view name) {
    for (std::size_t i = 0; i < field_count; ++i) {
        if (same_ignoring_case(name, field_names[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int field_by_label(std::string_view label) {
    if (!label.empty() && label.back() == ':') {
        label.remove_suffix(1);
    }
    for (std::size_t i = 0; i < field_count; ++i) {
        if (same_ignoring_case(label, field_label(i))) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string_view stored_text(const polozka& pol, std::size_t i) {
    const char* text = reinterpret_cast<const char*>(&pol) + fields[i].offset;
    const void* end = std::memchr(text, '\0', fields[i].size);
    const std::size_t length = end != nullptr
                                   ? static_cast<std::size_t>(static_cast<const char*>(end) - text)
                                   : fields[i].size;
    return {text, length};
}

void fill_contact(Contact& c, const polozka& pol) {
    for (std::size_t i = 0; i < field_count; ++i) {
        c.text[i].clear();
        append_cp852_as_utf8(c.text[i], stored_text(pol, i));
    }
}

Contact contact_of(const polozka& pol) {
    Contact c;
    fill_contact(c, pol);
    return c;
}

std::string full_name(const Contact& c) {
    std::string name;
    for (const std::size_t i : {field::titul, field::jmeno, field::prijmeni}) {
        if (!c.text[i].empty()) {
            if (!name.empty()) {
                name += ' ';
            }
            name += c.text[i];
        }
    }
    return name;
}

bool has_control(std::string_view text) {
    // Eight bytes at a time: a byte below 0x20 borrows when 0x20 is taken from it, and 0x7F is
    // the byte that becomes zero when XORed with it. Bytes from 0x80 up have their top bit set
    // and are masked out.
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t tops = 0x8080808080808080ULL;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + at, sizeof w);
        const std::uint64_t del = w ^ (0x7F * ones);
        if ((((w - 0x20 * ones) & ~w) | ((del - ones) & ~del)) & tops) {
            return true;
        }
    }
    for (; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x20 || c == 0x7F) {
            return true;
        }
    }
    return false;
}

std::string one_line(std::string_view text, bool& changed) {
    const auto is_break = [](char ch) { return ch == '\r' || ch == '\n' || ch == '\t'; };
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && text[start] == ' ') {
        ++start;
    }
    while (end > start && text[end - 1] == ' ') {
        --end;
    }
    text = text.substr(start, end - start);
    if (std::none_of(text.begin(), text.end(), is_break)) {
        return std::string(text);  // the usual case: one copy
    }
    changed = true;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_break(text[i])) {
            out += text[i];
            continue;
        }
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        }
        out += ' ';
    }
    bool unchanged = false;
    return one_line(out, unchanged);  // the breaks at the ends have become spaces there
}

void make_one_line(std::string& text, bool& changed) {
    const auto is_break = [](char ch) { return ch == '\r' || ch == '\n' || ch == '\t'; };
    if (std::any_of(text.begin(), text.end(), is_break)) {
        text = one_line(text, changed);
        return;
    }
    // The usual case: at most spaces at the ends to take off, without a copy.
    const std::size_t end = text.find_last_not_of(' ');
    if (end == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(end + 1);
    const std::size_t start = text.find_first_not_of(' ');
    if (start > 0) {
        text.erase(0, start);
    }
}

std::string shown(std::string_view utf8) {
    std::string out(utf8);
    for (char& ch : out) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            ch = '?';
        }
    }
    return out;
}

namespace {

bool is_address(std::size_t i) {
    return i == field::email || i == field::url;
}

}  // namespace

polozka record_of(const Contact& c, Misfits& misfits) {
    polozka pol{};
    for (std::size_t i = 0; i < field_count; ++i) {
        std::string_view text = c.text[i];
        const auto tell = [&](Misfit::Kind kind, std::string what) {
            misfits.push_back({kind, std::string(field_names[i]), std::move(what)});
        };
        std::string clean;
        if (has_control(text)) {
            clean = shown(text);
            text = clean;
            if (!is_address(i)) {
                tell(Misfit::Kind::control_characters, "");
            }
        }
        // Converted straight into the field, cut to its room; its terminator is the zero after.
        char* into = field_text(pol, fields[i]);
        Cp852Loss loss;
        const std::size_t length = utf8_to_cp852(text, into, field_room(i), loss);
        const bool changed =
            !clean.empty() || !loss.missing.empty() || loss.invalid > 0 || length > field_room(i);
        if (changed && is_address(i)) {
            // An address cut or with a character replaced is another address: none is kept.
            std::memset(into, 0, fields[i].size);
            misfits.push_back({Misfit::Kind::not_stored, std::string(field_names[i]), c.text[i]});
            continue;
        }
        if (!loss.missing.empty()) {
            tell(Misfit::Kind::missing_characters, loss.missing);
        }
        if (loss.invalid > 0) {
            tell(Misfit::Kind::not_utf8, "");
        }
        if (length > field_room(i)) {
            // A text cut after a space does not end with it: the space would come back from a
            // card as a word's separator.
            std::size_t kept = field_room(i);
            while (kept > 0 && into[kept - 1] == ' ') {
                into[--kept] = '\0';
            }
            tell(Misfit::Kind::cut, cp852_to_utf8(std::string_view(into, kept)));
        }
    }
    return pol;
}

bool left_out(const Misfits& misfits, std::size_t i) {
    return std::any_of(misfits.begin(), misfits.end(), [&](const Misfit& m) {
        return m.kind == Misfit::Kind::not_stored && m.field == field_names[i];
    });
}

Misfits refusals_of_text(std::size_t i, std::string_view utf8) {
    Misfits refusals;
    const std::string name(field_names[i]);
    if (has_control(utf8)) {
        refusals.push_back({Misfit::Kind::control_characters, name, ""});
    }
    char converted[sizeof(polozka::mobil)];
    Cp852Loss loss;
    const std::size_t length = utf8_to_cp852(utf8, converted, field_room(i), loss);
    if (loss.invalid > 0) {
        refusals.push_back({Misfit::Kind::not_utf8, name, ""});
    }
    if (!loss.missing.empty()) {
        refusals.push_back({Misfit::Kind::missing_characters, name, loss.missing});
    }
    if (length > field_room(i)) {
        refusals.push_back({Misfit::Kind::too_long, name, std::string(utf8)});
    }
    return refusals;
}

void store_text(polozka& pol, std::size_t i, std::string_view utf8) {
    char* into = field_text(pol, fields[i]);
    std::memset(into, 0, fields[i].size);
    Cp852Loss loss;
    utf8_to_cp852(utf8, into, field_room(i), loss);
}

bool same_texts(const polozka& a, const polozka& b) {
    for (std::size_t i = 0; i < field_count; ++i) {
        if (stored_text(a, i) != stored_text(b, i)) {
            return false;
        }
    }
    return true;
}

RecordViews stored_texts(const polozka& pol) {
    RecordViews views;
    for (std::size_t i = 0; i < field_count; ++i) {
        views[i] = stored_text(pol, i);
    }
    return views;
}

std::uint64_t text_hash(const RecordViews& texts) {
    return texts_hash(texts);
}

std::uint64_t text_hash(const polozka& pol) {
    return text_hash(stored_texts(pol));
}

bool has_control(const RecordViews& texts) {
    for (const std::string_view text : texts) {
        if (has_control(text)) {
            return true;
        }
    }
    return false;
}
