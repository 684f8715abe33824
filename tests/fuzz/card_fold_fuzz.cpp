// Two cards from anywhere folded into one, as a sync folds the card of an entry merged into
// another into that entry's card.
//
// Input: the card that stays, a zero byte, the other card.
//
// What must hold, for two cards that are read:
// - the folded card is read again, and gives the book what the card gave (same texts);
// - the card's own lines stand in it first, byte for byte and in their order, and its END;
// - folding the other card in again changes nothing, nor does folding the card into itself.
#include <cstddef>
#include <cstdint>
#include <string>

#include "checks.h"
#include "formats/vcard/card_fold.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    if (zero == std::string::npos) {
        return 0;
    }
    const std::string into = input.substr(0, zero);
    const std::string other = input.substr(zero + 1);
    const Charsets& charsets = platform::system_charsets();
    ReadCard card;
    ReadCard from;
    std::string why;
    if (!read_card(into, charsets, card, why) || !read_card(other, charsets, from, why)) {
        return 0;
    }
    Fold fold;
    check(fold_card(into, from, "b.vcf", charsets, fold, why));
    ReadCard folded;
    check(read_card(fold.bytes, charsets, folded, why));
    check(same_texts(folded.record, card.record));
    // The card's lines, then what was added, then its END and what stood after it.
    std::string own = card.document.before;
    for (std::size_t i = 0; i + 1 < card.document.lines.size(); ++i) {
        own += card.document.lines[i].raw;
    }
    check(fold.bytes.compare(0, own.size(), own) == 0);
    const std::string end = card.document.lines.back().raw + card.document.after;
    check(fold.bytes.size() >= own.size() + end.size() &&
          fold.bytes.compare(fold.bytes.size() - end.size(), end.size(), end) == 0);
    Fold again;
    check(fold_card(fold.bytes, from, "b.vcf", charsets, again, why));
    check(again.bytes == fold.bytes);
    check(fold_card(fold.bytes, folded, "a.vcf", charsets, again, why));
    check(again.bytes == fold.bytes);
    return 0;
}
