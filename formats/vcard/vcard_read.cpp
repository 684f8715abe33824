#include "formats/vcard/vcard_read.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "base/ascii.h"

namespace {

char upper(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char ch) { return upper(ch); });
    return out;
}

bool name_character(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '-' || ch == '_';
}

bool base64_character(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '+' || ch == '/' || ch == '=' || ch == ' ' || ch == '\t';
}

bool is_encoding(std::string_view value) {
    for (const char* e : {"QUOTED-PRINTABLE", "BASE64", "B", "8BIT", "7BIT"}) {
        if (same_ascii_letters(value, e)) {
            return true;
        }
    }
    return false;
}

constexpr char bom[] = "\xEF\xBB\xBF";

// BEGIN, END and VERSION: read whatever the caller keeps.
bool structural(std::string_view name) {
    switch (name.size()) {
        case 3:
            return name == "END";
        case 5:
            return name == "BEGIN";
        case 7:
            return name == "VERSION";
        default:
            return false;
    }
}

}  // namespace

std::string_view VcardProperty::param(std::string_view wanted) const {
    for (const auto& [key, text] : params) {
        if (key == wanted) {
            return text;
        }
    }
    return {};
}

bool VcardProperty::has_type(std::string_view type) const {
    for (const auto& [key, text] : params) {
        if (key != "TYPE") {
            continue;
        }
        // A list of types: TYPE=home,voice (quotes were taken off already).
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            if (same_ascii_letters(without_blanks(rest.substr(0, comma)), type)) {
                return true;
            }
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    return false;
}

VcardReader::VcardReader(std::function<bool(VcardCard&)> card,
                         std::function<bool(std::string_view name)> keep)
    : card_(std::move(card)), keep_(std::move(keep)) {}

bool VcardReader::fail(std::string why, std::size_t line) {
    if (error_.empty()) {
        error_ = std::move(why);
        error_line_ = line != 0 ? line : line_;
    }
    stopped_ = true;
    return false;
}

bool VcardReader::in_base64_21() const {
    return open_ && mode_ != Mode::head && base64_ && current_.version == "2.1";
}

namespace {

// Bytes that need a look of their own, in a value and in a name with its parameters; runs of
// all other bytes are taken whole.
constexpr std::array<bool, 256> stops_value = [] {
    std::array<bool, 256> t{};
    t['\n'] = t['\r'] = t['\0'] = true;
    return t;
}();
constexpr std::array<bool, 256> stops_head = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) {
        t[static_cast<std::size_t>(c)] = true;
    }
    t[':'] = t['"'] = true;
    return t;
}();

// The run of bytes without a stop from from on, at most limit long.
std::size_t run_length(std::string_view piece, std::size_t from, const std::array<bool, 256>& stops,
                       std::size_t limit = SIZE_MAX) {
    const std::size_t end = piece.size() - from > limit ? from + limit : piece.size();
    std::size_t to = from;
    while (to < end && !stops[static_cast<unsigned char>(piece[to])]) {
        ++to;
    }
    return to - from;
}

}  // namespace

namespace {

// What a byte is to a line's one scan: ordinary, the end of a head, or a byte that needs the
// byte-by-byte way (in a head, or anywhere).
enum : std::uint8_t { plain = 0, colon = 1, head_stop = 2, any_stop = 4, separator = 8 };
constexpr std::array<std::uint8_t, 256> line_bytes = [] {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c) {
        t[static_cast<std::size_t>(c)] = head_stop;
    }
    t['\t'] = plain;  // a tab is no control byte in a value
    t['\0'] = t['\r'] = any_stop;
    t['"'] = head_stop;
    t[':'] = colon;
    t[';'] = t['.'] = separator;
    return t;
}();

}  // namespace

int VcardReader::whole_line(std::string_view line) {
    std::string_view body = line;
    if (!body.empty() && body.back() == '\r') {
        body.remove_suffix(1);
    }
    if (body.empty() || body[0] == ' ' || body[0] == '\t') {
        return -1;  // a blank or folded line: byte by byte
    }
    // The head, byte by byte up to its colon: whether anything needs the byte-by-byte way.
    std::size_t colon_at = std::string_view::npos;
    bool simple = true;  // a head without a group or parameters
    for (std::size_t i = 0; i < body.size() && i < head_bound; ++i) {
        const std::uint8_t kind = line_bytes[static_cast<unsigned char>(body[i])];
        if (kind == plain) {
            continue;
        }
        if ((kind & (any_stop | head_stop)) != 0) {
            return -1;  // a zero byte, a CR inside, quotes or control bytes in the head
        }
        if (kind == colon) {
            colon_at = i;
            break;
        }
        simple = false;  // a separator: a group or parameters
    }
    if (colon_at == std::string_view::npos) {
        return -1;
    }
    // The value, eight bytes at a time: no zero byte and no CR in it.
    {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t tops = 0x8080808080808080ULL;
        std::size_t at = colon_at + 1;
        for (; at + 8 <= body.size(); at += 8) {
            std::uint64_t w;
            std::memcpy(&w, body.data() + at, sizeof w);
            const std::uint64_t cr = w ^ (0x0D * ones);
            if (((w - ones) & ~w & tops) != 0 || ((cr - ones) & ~cr & tops) != 0) {
                return -1;
            }
        }
        for (; at < body.size(); ++at) {
            if (body[at] == '\0' || body[at] == '\r') {
                return -1;
            }
        }
    }
    const std::string_view head = body.substr(0, colon_at);
    const std::size_t colon = colon_at;
    // A new logical line, as start_physical_line begins one.
    if (open_ && !flush()) {
        return 0;
    }
    begin_property();
    head_.assign(head);
    if (!parse_head(simple)) {
        return 0;
    }
    if (mode_ == Mode::value) {
        const std::string_view value = body.substr(colon + 1);
        const std::size_t room = value_bound - property_.value.size();
        property_.value.append(value.data(), value.size() < room ? value.size() : room);
        property_.cut = value.size() > room;
    }
    at_line_start_ = false;
    line_empty_ = false;
    last_ = body.back();
    return end_of_physical_line() ? 1 : 0;
}

bool VcardReader::feed(std::string_view piece) {
    std::size_t i = 0;
    while (i < piece.size()) {
        // A whole line at once where it is an ordinary one and all of it is here.
        if (at_line_start_ && !stopped_ && !first_bytes_ && !probing_ && !soft_break_ &&
            !in_base64_21()) {
            const char* start = piece.data() + i;
            if (const void* end = std::memchr(start, '\n', piece.size() - i)) {
                const std::size_t length =
                    static_cast<std::size_t>(static_cast<const char*>(end) - start);
                const int taken = whole_line(std::string_view(start, length));
                if (taken == 0) {
                    return false;
                }
                if (taken == 1) {
                    i += length + 1;
                    continue;
                }
            }
        }
        // Inside a line, a run of ordinary bytes at once.
        if (!stopped_ && !first_bytes_ && !at_line_start_ && !probing_) {
            if (mode_ != Mode::head) {
                const std::size_t n = run_length(piece, i, stops_value);
                if (n > 0) {
                    if (mode_ == Mode::value) {
                        const std::size_t room = value_bound - property_.value.size();
                        property_.value.append(piece.data() + i, n < room ? n : room);
                        property_.cut = property_.cut || n > room;
                    }
                    line_empty_ = false;
                    last_ = piece[i + n - 1];
                    i += n;
                    continue;
                }
            } else {
                // No more than the head has room for: a run past it would be looked at again
                // from every byte the byte-wise way takes up to the bound.
                const std::size_t n =
                    run_length(piece, i, stops_head,
                               head_.size() < head_bound ? head_bound - head_.size() : 0);
                if (n > 0) {
                    head_.append(piece.data() + i, n);
                    line_empty_ = false;
                    last_ = piece[i + n - 1];
                    i += n;
                    continue;
                }
            }
        }
        // A line's end, CR LF or LF, without the byte-wise way.
        const char ch = piece[i];
        if (!stopped_ && !first_bytes_ && !probing_ && (ch == '\r' || ch == '\n')) {
            ++i;
            if (ch == '\n' && !end_of_physical_line()) {
                return false;
            }
            continue;
        }
        if (!byte(ch)) {
            return false;
        }
        ++i;
    }
    return !stopped_;
}

bool VcardReader::byte(char ch) {
    if (stopped_) {
        return false;
    }
    if (first_bytes_) {
        // A byte order mark at the very start is no content.
        if (bom_seen_ < 3 && ch == bom[bom_seen_]) {
            if (++bom_seen_ == 3) {
                first_bytes_ = false;
            }
            return true;
        }
        first_bytes_ = false;
        const std::size_t seen = bom_seen_;
        for (std::size_t i = 0; i < seen; ++i) {
            if (!byte(bom[i])) {
                return false;
            }
        }
    }
    if (ch == '\r') {
        return true;  // lines end with LF, with or without a CR before it
    }
    if (ch == '\0') {
        return fail("binární data (bajt 0), nejde o vCard");
    }
    if (ch == '\n') {
        return end_of_physical_line();
    }
    line_empty_ = false;
    last_ = ch;
    if (at_line_start_) {
        at_line_start_ = false;
        return start_physical_line(ch);
    }
    if (probing_) {
        if (base64_character(ch) && probe_.size() < head_bound) {
            probe_ += ch;
            return true;
        }
        // Not base64 data: the 2.1 value has ended, and this line is a property of its own.
        probing_ = false;
        std::string replay = std::move(probe_);
        probe_.clear();
        replay += ch;
        if (!flush()) {
            return false;
        }
        at_line_start_ = true;
        for (const char c : replay) {
            if (!byte(c)) {
                return false;
            }
        }
        return true;
    }
    switch (mode_) {
        case Mode::head:
            if (ch == '"') {
                in_quotes_ = !in_quotes_;
            } else if (ch == ':' && !in_quotes_) {
                return parse_head();
            } else if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t') {
                return fail("řídicí znak v názvu vlastnosti, nejde o vCard");
            }
            if (head_.size() >= head_bound) {
                return fail("řádek bez dvojtečky delší než " + std::to_string(head_bound) +
                                " bajtů, nejde o vCard",
                            property_.line);
            }
            head_ += ch;
            return true;
        case Mode::value:
            if (property_.value.size() < value_bound) {
                property_.value += ch;
            } else {
                property_.cut = true;
            }
            return true;
        case Mode::skip:
            return true;
    }
    return true;
}

bool VcardReader::start_physical_line(char ch) {
    if (soft_break_) {
        soft_break_ = false;  // a quoted-printable value goes on, whatever the line starts with
        at_line_start_ = false;
        return byte_after_start(ch);
    }
    if (ch == ' ' || ch == '\t') {
        if (!open_) {
            at_line_start_ = true;  // white space before anything: skipped
            line_empty_ = true;
            return true;
        }
        // A folded line. vCard 2.1 keeps the white space; 3.0 and 4.0 drop it.
        if (current_.version == "2.1") {
            return byte_after_start(ch);
        }
        return true;
    }
    if (in_base64_21()) {
        probing_ = true;
        probe_.clear();
        return byte_after_start(ch);
    }
    if (open_ && !flush()) {
        return false;
    }
    begin_property();
    head_.clear();
    return byte_after_start(ch);
}

void VcardReader::begin_property() {
    open_ = true;
    mode_ = Mode::head;
    in_quotes_ = false;
    qp_ = false;
    base64_ = false;
    // Emptied, not made anew: a property that was not kept leaves its room for the next.
    property_.group.clear();
    property_.name.clear();
    property_.params.clear();
    property_.value.clear();
    property_.cut = false;
    property_.line = line_;
}

bool VcardReader::byte_after_start(char ch) {
    at_line_start_ = false;
    line_empty_ = false;
    return byte(ch);
}

bool VcardReader::end_of_physical_line() {
    ++line_;
    const bool empty = line_empty_;
    if (empty) {
        last_ = 0;
    }
    at_line_start_ = true;
    line_empty_ = true;
    if (probing_) {
        // A whole line of base64: the 2.1 value goes on.
        probing_ = false;
        if (mode_ == Mode::value) {
            for (const char c : probe_) {
                if (property_.value.size() < value_bound) {
                    property_.value += c;
                } else {
                    property_.cut = true;
                }
            }
        }
        probe_.clear();
        return true;
    }
    if (empty) {
        // A blank line ends whatever line was open (and a 2.1 base64 value).
        if (open_) {
            return flush();
        }
        return true;
    }
    // A quoted-printable line that ends with "=" goes on in the next, whether its value is kept
    // or not, and whether or not it fit in the bound.
    const char last = last_;
    last_ = 0;
    if (open_ && qp_ && mode_ != Mode::head && last == '=') {
        soft_break_ = true;
        if (mode_ == Mode::value && !property_.value.empty() && property_.value.back() == '=') {
            property_.value.pop_back();
        }
    }
    return true;
}

namespace {

// The next part of a head up to a semicolon outside quotes; rest moves past it.
std::string_view next_part(std::string_view& rest) {
    bool quoted = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '"') {
            quoted = !quoted;
        } else if (rest[i] == ';' && !quoted) {
            const std::string_view part = rest.substr(0, i);
            rest.remove_prefix(i + 1);
            return part;
        }
    }
    const std::string_view part = rest;
    rest = {};
    return part;
}

}  // namespace

bool parse_property_head(std::string_view head, bool simple, VcardProperty& property,
                         std::string& why) {
    if (simple || head.find_first_of(";.\"") == std::string_view::npos) {
        // The usual head: a name alone, without a group or parameters.
        const std::string_view name = without_blanks(head);
        if (name.empty() || !std::all_of(name.begin(), name.end(), name_character)) {
            why = "neplatný název vlastnosti „" + std::string(name.substr(0, 64)) +
                  "“, nejde o vCard";
            return false;
        }
        property.name.assign(name);
        for (char& ch : property.name) {
            ch = upper(ch);
        }
        return true;
    }
    std::string_view rest = head;
    std::string_view name = next_part(rest);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        property.group.assign(name.substr(0, dot));
        name.remove_prefix(dot + 1);
    }
    name = without_blanks(name);
    if (name.empty() || !std::all_of(name.begin(), name.end(), name_character)) {
        why = "neplatný název vlastnosti „" + std::string(name.substr(0, 64)) + "“, nejde o vCard";
        return false;
    }
    property.name.assign(name);
    for (char& ch : property.name) {
        ch = upper(ch);
    }
    while (!rest.empty()) {
        const std::string_view param = without_blanks(next_part(rest));
        if (param.empty()) {
            continue;
        }
        const std::size_t equals = param.find('=');
        std::string key;
        std::string_view value;
        if (equals == std::string_view::npos) {
            key = is_encoding(param) ? "ENCODING" : "TYPE";  // 2.1's parameters without names
            value = param;
        } else {
            key = upper(without_blanks(param.substr(0, equals)));
            value = without_blanks(param.substr(equals + 1));
        }
        std::string unquoted;
        unquoted.reserve(value.size());
        for (const char c : value) {
            if (c != '"') {
                unquoted += c;
            }
        }
        property.params.emplace_back(std::move(key), std::move(unquoted));
    }
    return true;
}

bool VcardReader::parse_head(bool simple) {
    std::string why;
    if (!parse_property_head(head_, simple, property_, why)) {
        return fail(std::move(why), property_.line);
    }
    const std::string_view encoding = property_.param("ENCODING");
    qp_ = same_ascii_letters(encoding, "QUOTED-PRINTABLE");
    base64_ = same_ascii_letters(encoding, "BASE64") || same_ascii_letters(encoding, "B");
    mode_ = structural(property_.name) || keep_(property_.name) ? Mode::value : Mode::skip;
    return true;
}

bool VcardReader::flush() {
    open_ = false;
    soft_break_ = false;
    if (mode_ == Mode::head) {
        if (without_blanks(head_).empty()) {
            return true;
        }
        return fail("řádek bez dvojtečky, nejde o vCard", property_.line);
    }
    const std::string_view name = property_.name;
    if (name.size() == 5 && name == std::string_view("BEGIN")) {
        if (!same_ascii_letters(without_blanks(property_.value), "VCARD")) {
            return fail("BEGIN:" + std::string(without_blanks(property_.value).substr(0, 32)) +
                            " nezačíná vCard",
                        property_.line);
        }
        if (in_card_) {
            return fail("BEGIN:VCARD uvnitř karty, která začala na řádku " +
                            std::to_string(current_.line) + " (chybí jí END:VCARD)",
                        property_.line);
        }
        in_card_ = true;
        // Emptied, not made anew: its properties keep their room for the next card's.
        current_.version.clear();
        current_.dropped.clear();
        current_.line = property_.line;
        kept_ = 0;
        return true;
    }
    if (!in_card_) {
        return fail(name == std::string_view("END") ? "END bez BEGIN:VCARD"
                                                    : "text mimo kartu (před BEGIN:VCARD)",
                    property_.line);
    }
    if (name.size() == 3 && name == std::string_view("END")) {
        in_card_ = false;
        current_.properties.resize(kept_);
        if (!card_(current_)) {
            stopped_ = true;
            return false;
        }
        return true;
    }
    if (name.size() == 7 && name == std::string_view("VERSION")) {
        current_.version = std::string(without_blanks(property_.value));
        return true;
    }
    if (mode_ == Mode::skip) {
        if (std::find(current_.dropped.begin(), current_.dropped.end(), name) ==
            current_.dropped.end()) {
            current_.dropped.emplace_back(name);
        }
        return true;
    }
    // The property goes into the card; the card's old one, emptied at the next line, serves as
    // the next property.
    if (kept_ < current_.properties.size()) {
        std::swap(current_.properties[kept_], property_);
    } else {
        current_.properties.push_back(std::move(property_));
    }
    ++kept_;
    return true;
}

bool VcardReader::finish() {
    if (stopped_) {
        return false;
    }
    if (probing_) {
        probing_ = false;
        probe_.clear();
    }
    if (open_ && !flush()) {
        return false;
    }
    if (in_card_) {
        return fail("karta nemá END:VCARD", current_.line);
    }
    return true;
}
