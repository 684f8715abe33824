#include "formats/vcard/card_document.h"

#include <algorithm>

#include "base/ascii.h"
#include "formats/vcard/vcard_map.h"

namespace {

// One physical line: its bytes with the break, and its content without it.
struct Physical {
    std::string_view raw;
    std::string_view content;
};

std::vector<Physical> physical_lines(std::string_view bytes) {
    std::vector<Physical> lines;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::size_t end = lf == std::string_view::npos ? bytes.size() : lf + 1;
        Physical line{bytes.substr(0, end), bytes.substr(0, end)};
        if (!line.content.empty() && line.content.back() == '\n') {
            line.content.remove_suffix(1);
        }
        if (!line.content.empty() && line.content.back() == '\r') {
            line.content.remove_suffix(1);
        }
        lines.push_back(line);
        bytes.remove_prefix(end);
    }
    return lines;
}

// Where the head of a logical line ends: its first colon outside quotes.
std::size_t head_end(std::string_view content) {
    bool quoted = false;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '"') {
            quoted = !quoted;
        } else if (content[i] == ':' && !quoted) {
            return i;
        }
    }
    return std::string_view::npos;
}

bool base64_data(std::string_view content) {
    return !content.empty() && std::all_of(content.begin(), content.end(), [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
               ch == '+' || ch == '/' || ch == '=' || ch == ' ' || ch == '\t';
    });
}

// Reads the logical line that starts at lines[at], moving at past it.
bool logical_line(const std::vector<Physical>& lines, std::size_t& at, const std::string& version,
                  CardLine& line, std::string& why) {
    std::string content(lines[at].content);
    line.raw = std::string(lines[at].raw);
    line.property.line = at + 1;
    // The head may itself be folded: the lines folded into the first come before its colon is
    // looked for.
    const auto folded = [&](std::size_t i) {
        return i < lines.size() && !lines[i].content.empty() &&
               (lines[i].content[0] == ' ' || lines[i].content[0] == '\t');
    };
    std::size_t next_line = at + 1;
    for (; head_end(content) == std::string::npos && folded(next_line); ++next_line) {
        content += version == "2.1" ? lines[next_line].content : lines[next_line].content.substr(1);
        line.raw += lines[next_line].raw;
    }
    const std::size_t colon = head_end(content);
    if (colon == std::string::npos) {
        why = "řádek " + std::to_string(at + 1) + " nemá dvojtečku, nejde o vCard";
        return false;
    }
    if (!parse_property_head(std::string_view(content).substr(0, colon), false, line.property,
                             why)) {
        why = "řádek " + std::to_string(at + 1) + ": " + why;
        return false;
    }
    const std::string_view encoding = line.property.param("ENCODING");
    const bool qp = same_ascii_letters(encoding, "QUOTED-PRINTABLE");
    const bool base64_21 = version == "2.1" && (same_ascii_letters(encoding, "BASE64") ||
                                                same_ascii_letters(encoding, "B"));
    at = next_line;
    while (at < lines.size()) {
        const std::string_view next = lines[at].content;
        if (qp && !content.empty() && content.back() == '=') {
            content.pop_back();  // a soft line break: the value goes on whatever comes
            content += next;
        } else if (!next.empty() && (next[0] == ' ' || next[0] == '\t')) {
            // A folded line: 2.1 keeps the white space, 3.0 and 4.0 drop one.
            content += version == "2.1" ? next : next.substr(1);
        } else if (base64_21 && base64_data(next)) {
            content += without_blanks(next);
        } else if (base64_21 && next.empty()) {
            line.raw += lines[at++].raw;  // the blank line that ends a 2.1 base64 value
            break;
        } else {
            break;
        }
        line.raw += lines[at++].raw;
    }
    line.head = content.substr(0, colon);
    line.property.value = content.substr(colon + 1);
    return true;
}

bool blank(std::string_view content) {
    return without_blanks(content).empty();
}

}  // namespace

bool read_card_document(std::string_view bytes, CardDocument& document, std::string& why) {
    document = CardDocument{};
    const std::size_t lf = bytes.find('\n');
    document.newline =
        lf != std::string_view::npos && lf > 0 && bytes[lf - 1] == '\r' ? "\r\n" : "\n";
    // A byte order mark and blank lines before the card are kept as they are.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        document.before = "\xEF\xBB\xBF";
        bytes.remove_prefix(3);
    }
    const std::vector<Physical> lines = physical_lines(bytes);
    std::size_t at = 0;
    for (; at < lines.size() && blank(lines[at].content); ++at) {
        document.before += lines[at].raw;
    }
    bool ended = false;
    bool begun = false;
    while (at < lines.size() && !ended) {
        if (blank(lines[at].content) && !document.lines.empty()) {
            document.lines.back().raw += lines[at++].raw;  // kept with the line before it
            continue;
        }
        CardLine line;
        const std::size_t start = at;
        if (!logical_line(lines, at, document.version, line, why)) {
            return false;
        }
        const std::string& name = line.property.name;
        const std::string_view value = without_blanks(line.property.value);
        if (!begun) {
            if (name != "BEGIN" || !same_ascii_letters(value, "VCARD")) {
                why = "soubor nezačíná BEGIN:VCARD";
                return false;
            }
            begun = true;
        } else if (name == "BEGIN") {
            why = "řádek " + std::to_string(start + 1) + ": BEGIN uvnitř karty";
            return false;
        } else if (name == "END") {
            ended = true;
        } else if (name == "VERSION" && document.version.empty()) {  // the first says it
            document.version = std::string(value);
        }
        document.lines.push_back(std::move(line));
    }
    if (!begun) {
        why = "soubor nemá kartu";
        return false;
    }
    if (!ended) {
        why = "karta nemá END:VCARD";
        return false;
    }
    for (; at < lines.size(); ++at) {
        if (!blank(lines[at].content)) {
            why = "řádek " + std::to_string(at + 1) + ": za kartou je další text (víc karet?)";
            return false;
        }
        document.after += lines[at].raw;
    }
    return true;
}

VcardCard card_of_document(const CardDocument& document, std::vector<std::size_t>* index) {
    VcardCard card;
    card.version = document.version;
    card.line = 1;
    if (index != nullptr) {
        index->clear();
    }
    for (std::size_t i = 0; i < document.lines.size(); ++i) {
        const std::string& name = document.lines[i].property.name;
        if (name == "BEGIN" || name == "END" || name == "VERSION") {
            continue;
        }
        if (!wanted_property(name)) {
            if (std::find(card.dropped.begin(), card.dropped.end(), name) == card.dropped.end()) {
                card.dropped.push_back(name);
            }
            continue;
        }
        card.properties.push_back(document.lines[i].property);
        if (index != nullptr) {
            index->push_back(i);
        }
    }
    return card;
}

std::string write_card_document(const CardDocument& document) {
    std::string out = document.before;
    for (const CardLine& line : document.lines) {
        out += line.raw;
    }
    out += document.after;
    return out;
}
