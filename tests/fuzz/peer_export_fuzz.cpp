// The writers of other programs' formats (LDIF, abook's file, mutt's aliases, Google's and
// Outlook's CSV) on arbitrary records, each entry read back as the import reads it.
//
// Input: the bytes of a record (323 of them; fewer are padded with zero bytes).
//
// What must hold, for every format:
// - what is written reads back: no entry is told to be unreadable;
// - a field told not to come back is one that the format carries (mutt: the name and the
//   e-mail), told once;
// - LDIF and the CSV formats, which keep each field apart, bring every text of an entry with a
//   name back as it was (the street and house number aside, which they keep as one), where
//   the text fits its field and has no white space at its ends or runs of it;
// - a mutt alias line holds no backtick, "$", quote, "#" or ";" without a backslash before it,
//   and abook's and LDIF's lines are "key=value" and "name: value" lines of their own.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "formats/export/peer_export.h"
#include "tests/fuzz/checks.h"

namespace {

constexpr PeerFormat formats[] = {PeerFormat::ldif, PeerFormat::abook, PeerFormat::mutt,
                                  PeerFormat::google, PeerFormat::outlook};

// A text the field holds whole (a damaged record's field may run to its end, one byte more).
bool fits(std::size_t i, std::string_view utf8) {
    std::size_t characters = 0;
    for (const char ch : utf8) {
        characters += (static_cast<unsigned char>(ch) & 0xC0) != 0x80 ? 1 : 0;
    }
    return characters <= field_room(i);
}

bool plain_spacing(std::string_view text) {
    return text.empty() ||
           (text.front() != ' ' && text.back() != ' ' && text.find("  ") == std::string_view::npos);
}

// The fields the misfits tell, in record order; a field told twice counts as -1.
std::vector<int> told_fields(const Misfits& misfits) {
    std::vector<int> told(field_count, 0);
    for (const Misfit& m : misfits) {
        check(m.kind != Misfit::Kind::not_read_back);
        if (m.kind == Misfit::Kind::not_carried) {
            const int i = field_by_name(m.field);
            check(i >= 0);
            told[static_cast<std::size_t>(i)] = told[static_cast<std::size_t>(i)] == 0 ? 1 : -1;
        }
    }
    return told;
}

void check_mutt_line(std::string_view line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') {
            ++i;  // an escape and what it escapes
            continue;
        }
        check(std::string_view("`$'\"#;").find(line[i]) == std::string_view::npos);
    }
}

void check_lines(PeerFormat format, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        check(end != std::string_view::npos);
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        check(line.find('\r') == std::string_view::npos);
        if (line.empty()) {
            continue;
        }
        if (format == PeerFormat::mutt) {
            check(line.starts_with("alias "));
            check_mutt_line(line.substr(6));
        } else if (format == PeerFormat::abook) {
            check(line.front() == '[' || line.find('=') != std::string_view::npos);
        } else {
            check(line.find(": ") != std::string_view::npos ||
                  line.find(":: ") != std::string_view::npos);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    polozka pol{};
    std::memcpy(&pol, data, size < sizeof pol ? size : sizeof pol);
    Contact c = contact_of(pol);
    for (std::string& text : c.text) {
        text = shown(text);  // as export hands it over
    }
    // A name that comes back as a name: the import keeps the parts only where one is there.
    const auto kept_name = [&](std::size_t i) {
        return !c.text[i].empty() && plain_spacing(c.text[i]) && fits(i, c.text[i]);
    };
    const bool named = kept_name(field::jmeno) || kept_name(field::prijmeni);
    bool several_values = false;
    for (const std::string& text : c.text) {
        several_values = several_values || text.find(" ::: ") != std::string::npos;
    }
    for (const PeerFormat format : formats) {
        PeerExport peer(format);
        Misfits misfits;
        if (is_csv(format)) {
            const std::vector<std::string> row = peer.row(c, misfits);
            check(row.size() == peer.header().size());
        } else {
            std::string out;
            const bool written = peer.write(out, c, misfits);
            check(written || (format == PeerFormat::mutt && c.text[field::email].empty()));
            check_lines(format, out);
        }
        const std::vector<int> told = told_fields(misfits);
        for (std::size_t i = 0; i < field_count; ++i) {
            check(told[i] >= 0);
            const bool name_or_email =
                i == field::titul || i == field::jmeno || i == field::prijmeni || i == field::email;
            check(format != PeerFormat::mutt || name_or_email || told[i] == 0);
            const bool apart = format == PeerFormat::ldif || is_csv(format);
            const bool street = i == field::adresa || i == field::cp;
            // " ::: " parts several values of a cell of the CSV of Google and Outlook: the
            // import takes the first (a further telephone goes to the other field), and the
            // export tells what comes back.
            const bool one_value = !is_csv(format) || !several_values;
            if (apart && named && !street && plain_spacing(c.text[i]) && fits(i, c.text[i]) &&
                one_value && (i != field::psc || c.text[i].find(' ') == std::string::npos)) {
                check(told[i] == 0);
            }
        }
    }
    return 0;
}
