#include "adresar-tool/vcard_read.h"

#include <algorithm>

namespace {

char upper(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

std::string upper(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char ch) { return upper(ch); });
    return out;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return upper(x) == upper(y); });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool name_character(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '-' || ch == '_';
}

bool base64_character(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '+' || ch == '/' || ch == '=' || ch == ' ' || ch == '\t';
}

// Splits text at each separator that is not inside double quotes.
std::vector<std::string_view> split_outside_quotes(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    bool quoted = false;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == separator && !quoted) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool is_encoding(std::string_view value) {
    for (const char* e : {"QUOTED-PRINTABLE", "BASE64", "B", "8BIT", "7BIT"}) {
        if (equal_ignoring_case(value, e)) {
            return true;
        }
    }
    return false;
}

constexpr char bom[] = "\xEF\xBB\xBF";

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
        for (const std::string_view one : split_outside_quotes(text, ',')) {
            if (equal_ignoring_case(trimmed(one), type)) {
                return true;
            }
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

bool VcardReader::feed(std::string_view piece) {
    for (const char ch : piece) {
        if (!byte(ch)) {
            return false;
        }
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
    open_ = true;
    mode_ = Mode::head;
    head_.clear();
    in_quotes_ = false;
    property_ = VcardProperty{};
    property_.line = line_;
    qp_ = false;
    base64_ = false;
    return byte_after_start(ch);
}

bool VcardReader::byte_after_start(char ch) {
    at_line_start_ = false;
    line_empty_ = false;
    return byte(ch);
}

bool VcardReader::end_of_physical_line() {
    ++line_;
    const bool empty = line_empty_;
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
    if (open_ && qp_ && mode_ == Mode::value && !property_.value.empty() &&
        property_.value.back() == '=') {
        property_.value.pop_back();
        soft_break_ = true;
    }
    return true;
}

bool VcardReader::parse_head() {
    const std::vector<std::string_view> parts = split_outside_quotes(head_, ';');
    std::string_view name = parts[0];
    const std::size_t dot = name.rfind('.');
    if (dot != std::string_view::npos) {
        property_.group = std::string(name.substr(0, dot));
        name.remove_prefix(dot + 1);
    }
    name = trimmed(name);
    if (name.empty() || !std::all_of(name.begin(), name.end(), name_character)) {
        return fail(
            "neplatný název vlastnosti „" + std::string(name.substr(0, 64)) + "“, nejde o vCard",
            property_.line);
    }
    property_.name = upper(name);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        const std::string_view param = trimmed(parts[i]);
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
            key = upper(trimmed(param.substr(0, equals)));
            value = trimmed(param.substr(equals + 1));
        }
        std::string unquoted;
        for (const char c : value) {
            if (c != '"') {
                unquoted += c;
            }
        }
        property_.params.emplace_back(std::move(key), std::move(unquoted));
    }
    const std::string_view encoding = property_.param("ENCODING");
    qp_ = equal_ignoring_case(encoding, "QUOTED-PRINTABLE");
    base64_ = equal_ignoring_case(encoding, "BASE64") || equal_ignoring_case(encoding, "B");
    const bool structural =
        property_.name == "BEGIN" || property_.name == "END" || property_.name == "VERSION";
    mode_ = structural || keep_(property_.name) ? Mode::value : Mode::skip;
    return true;
}

bool VcardReader::flush() {
    open_ = false;
    soft_break_ = false;
    if (mode_ == Mode::head) {
        if (trimmed(head_).empty()) {
            return true;
        }
        return fail("řádek bez dvojtečky, nejde o vCard", property_.line);
    }
    const std::string& name = property_.name;
    if (name == "BEGIN") {
        if (!equal_ignoring_case(trimmed(property_.value), "VCARD")) {
            return fail(
                "BEGIN:" + std::string(trimmed(property_.value).substr(0, 32)) + " nezačíná vCard",
                property_.line);
        }
        if (in_card_) {
            return fail("BEGIN:VCARD uvnitř karty, která začala na řádku " +
                            std::to_string(current_.line) + " (chybí jí END:VCARD)",
                        property_.line);
        }
        in_card_ = true;
        current_ = VcardCard{};
        current_.line = property_.line;
        return true;
    }
    if (!in_card_) {
        return fail(name == "END" ? "END bez BEGIN:VCARD" : "text mimo kartu (před BEGIN:VCARD)",
                    property_.line);
    }
    if (name == "END") {
        in_card_ = false;
        if (!card_(current_)) {
            stopped_ = true;
            return false;
        }
        return true;
    }
    if (name == "VERSION") {
        current_.version = std::string(trimmed(property_.value));
        return true;
    }
    if (mode_ == Mode::skip) {
        if (std::find(current_.dropped.begin(), current_.dropped.end(), name) ==
            current_.dropped.end()) {
            current_.dropped.push_back(name);
        }
        return true;
    }
    current_.properties.push_back(std::move(property_));
    property_ = VcardProperty{};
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
