// Two cards of one person made one, when the book's entries they were paired with were merged:
// the card that stays takes every property of the other that it lacks, so that nothing either
// card had is lost, and what it gives the book stays as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/charsets.h"
#include "formats/vcard/card_merge.h"

// What folding a card into another did beyond adding its properties.
struct Fold {
    std::string bytes;  // the card that stays
    // Properties a card holds once (a birthday) that both had with different values: the other
    // card's value went into a NOTE ("BDAY z karty b.vcf: 1980-01-31"). Their names.
    std::vector<std::string> noted;
    // Properties that would have changed what the card gives the book (an e-mail where the
    // entry has none): left out, as name and value.
    std::vector<std::string> left_out;
};

// The card of bytes with every property of from that it lacks, after its own: the same value of
// the same property counts as there (an e-mail without case, a telephone by its digits); the
// card's identity and name (UID, N, FN, REV, PRODID, KIND, the tool's own X-ADRESAR- lines)
// stay its own. Each property taken keeps its parameters, but for PREF, so that the card's own
// values stay the ones preferred, and its group, renamed where the card uses that group. The
// card's lines stay as they are, byte for byte; the new ones go before END, with its line
// breaks: first those the card mapping does not read, then those it does, each reading as the
// line it was (a blank line after one that would take in the next). from_name names from in a
// NOTE. False with why (Czech) when bytes are no card.
bool fold_card(std::string_view bytes, const ReadCard& from, std::string_view from_name,
               const Charsets& charsets, Fold& fold, std::string& why);
