// The vCard reader and the card mapping on arbitrary bytes, and the way back through the writer.
//
// Input: a byte that sets how the text is cut into pieces (1 to 16 bytes each), then the text.
//
// What must hold:
// - read in pieces, as import reads a file, the text gives exactly the cards (properties,
//   parameters, values, lines) and the error (text and line) that it gives read whole;
// - the reader keeps only the properties it was asked for, each value at most value_bound bytes
//   (and exactly that many when it says the value was cut);
// - an error has a line between 1 and the number of line breaks + 1, and there is an error
//   exactly when the reading failed;
// - every record made from a card has each field terminated inside the field and no control
//   character in its text;
// - a record that import would take, written as a 3.0 and as a 4.0 card, gives a card that
//   reads without error and maps back to the same texts (see same_but_end_spaces).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "formats/entry/contact.h"
#include "formats/vcard/vcard_map.h"
#include "formats/vcard/vcard_read.h"
#include "formats/vcard/vcard_write.h"
#include "platform/text.h"

namespace {

// A broken invariant: the line that found it, then the crash that makes libFuzzer keep the input.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

struct Reading {
    std::vector<VcardCard> cards;
    bool ok = false;
    std::string error;
    std::size_t error_line = 0;
};

// The cards of text, fed piece bytes at a time (all at once for 0), then the end.
Reading read_cards(std::string_view text, std::size_t piece) {
    Reading r;
    VcardReader reader(
        [&](VcardCard& card) {
            r.cards.push_back(card);
            return true;
        },
        wanted_property);
    bool fed = true;
    if (piece == 0) {
        fed = reader.feed(text);
    } else {
        for (std::size_t at = 0; fed && at < text.size(); at += piece) {
            fed = reader.feed(text.substr(at, piece));
        }
    }
    r.ok = fed && reader.finish();
    r.error = reader.error();
    r.error_line = reader.error_line();
    return r;
}

bool same_property(const VcardProperty& a, const VcardProperty& b) {
    return a.group == b.group && a.name == b.name && a.params == b.params && a.value == b.value &&
           a.cut == b.cut && a.line == b.line;
}

bool same_cards(const std::vector<VcardCard>& a, const std::vector<VcardCard>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.version == y.version && x.dropped == y.dropped && x.line == y.line &&
               std::equal(x.properties.begin(), x.properties.end(), y.properties.begin(),
                          y.properties.end(), same_property);
    });
}

void check_properties(const VcardCard& card) {
    for (const VcardProperty& p : card.properties) {
        check(wanted_property(p.name));
        check(p.value.size() <= VcardReader::value_bound);
        check(!p.cut || p.value.size() == VcardReader::value_bound);
    }
}

void check_record(const polozka& pol) {
    for (std::size_t i = 0; i < field_count; ++i) {
        const char* text = reinterpret_cast<const char*>(&pol) + fields[i].offset;
        check(std::memchr(text, '\0', fields[i].size) != nullptr);
        check(!has_control(stored_text(pol, i)));
    }
}

// The writer's lines: each ended with CRLF and at most 75 octets before it.
void check_folding(std::string_view out) {
    while (!out.empty()) {
        const std::size_t end = out.find("\r\n");
        check(end != std::string_view::npos && end <= 75);
        out.remove_prefix(end + 2);
    }
}

std::string_view trimmed(std::string_view text) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) {
        return {};
    }
    return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

// A copy of the record with spaces at the ends of its texts dropped. The import mapping drops
// white space at the ends of every value, so a text that has some (a field cut after a space,
// or a number after "tel: ") loses it on the way back; that changes nothing a person sees, and
// is the only change allowed.
polozka without_end_spaces(const polozka& pol) {
    polozka out{};
    for (std::size_t i = 0; i < field_count; ++i) {
        const std::string_view text = trimmed(stored_text(pol, i));
        text.copy(field_text(out, fields[i]), text.size());
    }
    return out;
}

bool same_but_end_spaces(const polozka& a, const polozka& b) {
    return same_texts(without_end_spaces(a), without_end_spaces(b));
}

// The record written as a card of the version and read back.
void check_way_back(const polozka& pol, bool version4) {
    Misfits misfits;
    std::string out;
    write_vcard(out, contact_of(pol), version4, entry_uid(text_hash(pol), 1), misfits);
    check_folding(out);
    const Reading back = read_cards(out, 0);
    check(back.ok && back.error.empty());
    check(back.cards.size() == 1);
    const polozka again =
        record_of(contact_of_card(back.cards[0], platform::system_charsets(), misfits), misfits);
    check(same_but_end_spaces(pol, again));
}

bool empty_contact(const Contact& c) {
    return std::all_of(c.text.begin(), c.text.end(),
                       [](const std::string& t) { return t.empty(); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t piece = data[0] % 16 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Reading whole = read_cards(text, 0);
    const Reading pieces = read_cards(text, piece);
    check(same_cards(whole.cards, pieces.cards));
    check(whole.ok == pieces.ok && whole.error == pieces.error &&
          whole.error_line == pieces.error_line);
    check(whole.ok == whole.error.empty());
    if (!whole.ok) {
        const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
        check(whole.error_line >= 1 && whole.error_line <= breaks + 1);
    }

    for (const VcardCard& card : whole.cards) {
        check_properties(card);
        Misfits misfits;
        const Contact c = contact_of_card(card, platform::system_charsets(), misfits);
        const polozka pol = record_of(c, misfits);
        check_record(pol);
        if (!empty_contact(c)) {  // import skips a card with nothing the book keeps
            check_way_back(pol, false);
            check_way_back(pol, true);
        }
    }
    return 0;
}
