// A card from anywhere merged with an entry, as sync merges the book's change into a card of
// the folder.
//
// Input: the card's bytes, then optionally a zero byte and the entry's texts, one a line in
// field order (a missing line keeps what the card gives).
//
// What must hold, for a card that is read:
// - the entry the card gives, merged back, leaves the card byte for byte as it is;
// - the merged card is read again;
// - every line of the card that does not hold what the book keeps (BDAY, NOTE, PHOTO, ORG,
//   groups' labels, further e-mails and telephones, X- properties...) comes out unchanged, in
//   its order;
// - the merged card gives each text the entry has: a field the entry holds reads back as it,
//   but for an e-mail or URL of the card's that the book cannot store whole (record_of leaves
//   it out), which stays on the card as it was and is still left out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "checks.h"
#include "formats/vcard/card_merge.h"
#include "platform/text.h"

namespace {

// The lines of a card that the merge may change: those the mapping took the book's texts from,
// N, FN and the tool's own house number line.
std::vector<bool> touchable(const ReadCard& card) {
    std::vector<bool> lines(card.document.lines.size(), false);
    const CardSources& s = card.sources;
    for (const int i : {s.n, s.fn, s.email, s.url, s.telefon, s.mobil, s.adr, s.house_number}) {
        if (i >= 0) {
            lines[card.index[static_cast<std::size_t>(i)]] = true;
        }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& name = card.document.lines[i].property.name;
        lines[i] =
            lines[i] || name == "N" || name == "FN" || name == "X-ADRESAR-CP" || name == "END";
    }
    return lines;
}

Contact entry_of(const ReadCard& card, std::string_view texts) {
    Contact c = contact_of(card.record);
    for (std::size_t i = 0; i < field_count && !texts.empty(); ++i) {
        const std::size_t end = texts.find('\n');
        c.text[i] = std::string(texts.substr(0, end));
        texts = end == std::string_view::npos ? std::string_view() : texts.substr(end + 1);
    }
    // As the book stores what it is given: cut to its fields, in code page 852, on one line,
    // without spaces at the ends (no way into the book keeps them).
    Misfits ignored;
    Contact stored = contact_of(record_of(c, ignored));
    for (std::string& text : stored.text) {
        bool changed = false;
        make_one_line(text, changed);
    }
    return stored;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    const std::string_view bytes = input.substr(0, zero);
    ReadCard card;
    std::string why;
    if (!read_card(bytes, platform::system_charsets(), card, why)) {
        check(!why.empty());
        return 0;
    }
    check(merged_card(card, contact_of(card.record), platform::system_charsets()) == bytes);
    const Contact entry = entry_of(
        card, zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1));
    const std::string merged = merged_card(card, entry, platform::system_charsets());
    ReadCard back;
    check(read_card(merged, platform::system_charsets(), back, why));
    // The lines the merge leaves alone, in their order.
    const std::vector<bool> may_change = touchable(card);
    std::size_t from = 0;
    for (std::size_t i = 0; i < card.document.lines.size(); ++i) {
        if (may_change[i]) {
            continue;
        }
        const std::string& raw = card.document.lines[i].raw;
        const std::size_t at = merged.find(raw, from);
        check(at != std::string::npos);
        from = at + raw.size();
    }
    const Contact now = contact_of(back.record);
    for (std::size_t i = 0; i < field_count; ++i) {
        if (left_out(card.misfits, i)) {
            check(left_out(back.misfits, i));
            continue;
        }
        if (!entry.text[i].empty() && now.text[i] != entry.text[i]) {
            std::fprintf(stderr, "field %s reads back as \"%s\", not \"%s\"\n",
                         std::string(field_label(i)).c_str(), now.text[i].c_str(),
                         entry.text[i].c_str());
            check(false);
        }
    }
    return 0;
}
