// The same bytes read the two ways the tool reads a card: as import reads a file of cards (in
// pieces, values bounded, unwanted ones not kept), and as the sync reads one card of its folder
// (the whole file, every line kept as it stands, then the card mapping).
//
// Input: a byte that sets how the text is cut into pieces for import (1 to 16 bytes each), then
// the text.
//
// What must hold:
// - the sync reads the text exactly when import reads it and finds one card in it;
// - where both read it, the card the mapping is given is the same (version, properties with
//   their groups, parameters, values and lines, the names not kept), and so are the entry the
//   book would store and what the book cannot keep of it;
// - where import refuses the text before any card, the sync refuses it with the same reason on
//   the same line;
// - the sync's document gives the file's bytes back as they were.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "formats/vcard/card_merge.h"
#include "formats/vcard/vcard_map.h"
#include "formats/vcard/vcard_read.h"
#include "platform/text.h"
#include "tests/fuzz/checks.h"

namespace {

struct Import {
    std::vector<VcardCard> cards;
    bool ok = false;
    std::string error;
    std::size_t error_line = 0;
};

Import read_as_import(std::string_view text, std::size_t piece) {
    Import r;
    VcardReader reader(
        [&](VcardCard& card) {
            r.cards.push_back(card);
            return true;
        },
        wanted_property);
    r.ok = feed_in_pieces(reader, text, piece);
    r.error = reader.error();
    r.error_line = reader.error_line();
    return r;
}

bool same_property(const VcardProperty& a, const VcardProperty& b) {
    return a.group == b.group && a.name == b.name && a.params == b.params && a.value == b.value &&
           a.cut == b.cut && a.line == b.line;
}

bool same_card(const VcardCard& a, const VcardCard& b) {
    if (a.version != b.version || a.dropped != b.dropped ||
        a.properties.size() != b.properties.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.properties.size(); ++i) {
        if (!same_property(a.properties[i], b.properties[i])) {
            std::fprintf(stderr, "property %zu differs: %s:%s (line %zu) / %s:%s (line %zu)\n", i,
                         a.properties[i].name.c_str(), a.properties[i].value.c_str(),
                         a.properties[i].line, b.properties[i].name.c_str(),
                         b.properties[i].value.c_str(), b.properties[i].line);
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t piece = data[0] % 16 + 1;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Import import = read_as_import(text, piece);
    ReadCard sync;
    std::string why;
    const bool synced = read_card(text, platform::system_charsets(), sync, why);
    if (!synced) {
        check(!why.empty());
    }
    check(synced == (import.ok && import.cards.size() == 1));
    if (!import.ok && import.cards.empty()) {
        if (why != "řádek " + std::to_string(import.error_line) + ": " + import.error) {
            std::fprintf(stderr, "import: %zu: %s\nsync: %s\n", import.error_line,
                         import.error.c_str(), why.c_str());
            check(false);
        }
    }
    if (!synced) {
        return 0;
    }
    check(write_card_document(sync.document) == text);
    const VcardCard& card = import.cards[0];
    check(same_card(card, sync.card));
    Misfits misfits;
    const Contact contact = contact_of_card(card, platform::system_charsets(), misfits);
    const polozka record = record_of(contact, misfits);
    check(contact.text == sync.contact.text);
    check(same_texts(record, sync.record));
    check(misfits == sync.misfits);
    return 0;
}
