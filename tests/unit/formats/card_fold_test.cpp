// Two cards of one person folded into one: everything the other card had that this one lacks
// comes in after its own lines, which stay byte for byte; what the card gives the book stays
// as it was.
#include "formats/vcard/card_fold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/text.h"

namespace {

ReadCard read(const std::string& bytes) {
    ReadCard card;
    std::string why;
    EXPECT_TRUE(read_card(bytes, platform::system_charsets(), card, why)) << why;
    return card;
}

Fold folded(const std::string& into, const std::string& from) {
    Fold fold;
    std::string why;
    EXPECT_TRUE(fold_card(into, read(from), "b.vcf", platform::system_charsets(), fold, why))
        << why;
    return fold;
}

const std::string card_a =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "UID:a\r\n"
    "N:Nov\xC3\xA1k;Jan;;;\r\n"
    "FN:Jan Nov\xC3\xA1k\r\n"
    "item1.EMAIL;TYPE=INTERNET:jan@novak.cz\r\n"
    "item1.X-ABLabel:doma\r\n"
    "TEL;TYPE=VOICE:+420 222 333 444\r\n"
    "TEL;TYPE=CELL:+420 603 000 111\r\n"
    "BDAY:1980-01-31\r\n"
    "END:VCARD\r\n";

// Another program's card of the same person: line feeds alone, its own group, a preferred
// mobile, an e-mail of another case, what the book keeps no field for.
const std::string card_b =
    "BEGIN:VCARD\n"
    "VERSION:3.0\n"
    "UID:b\n"
    "N:Novak;Jan;;;\n"
    "FN:Jan Novak\n"
    "EMAIL:JAN@NOVAK.CZ\n"
    "item1.EMAIL;TYPE=WORK:jan@firma.cz\n"
    "item1.X-ABLabel:pr\xC3\xA1"
    "ce\n"
    "TEL;TYPE=CELL,PREF:777 111 222\n"
    "TEL:222333444\n"
    "NOTE:Potkali jsme se\n"
    "  na pla\xC5\xBE"
    "i\n"
    "BDAY:1981-02-01\n"
    "END:VCARD\n";

TEST(CardFold, TheOtherCardsPropertiesComeAfterTheCardsOwn) {
    const Fold fold = folded(card_a, card_b);
    const std::string end = "END:VCARD\r\n";
    // The card's own lines, byte for byte, then the new ones before its END.
    ASSERT_EQ(
        fold.bytes.compare(0, card_a.size() - end.size(), card_a, 0, card_a.size() - end.size()),
        0);
    const std::string added = fold.bytes.substr(card_a.size() - end.size());
    // What the card mapping does not read first, then what it does, each in its order.
    EXPECT_EQ(added,
              "adresar1.X-ABLabel:pr\xC3\xA1"
              "ce\r\n"
              "NOTE:Potkali jsme se\r\n"
              "  na pla\xC5\xBE"
              "i\r\n"
              "NOTE:BDAY z karty b.vcf: 1981-02-01\r\n"
              "adresar1.EMAIL;TYPE=WORK:jan@firma.cz\r\n"
              "TEL;TYPE=CELL:777 111 222\r\n" +
                  end);
    // The same e-mail without case and the same number by its digits were there already; the
    // other birthday went into a note, told.
    EXPECT_EQ(fold.noted, (std::vector<std::string>{"BDAY"}));
    EXPECT_TRUE(fold.left_out.empty());
    // What the card gives the book is what it gave: its own e-mail and telephones first.
    const ReadCard before = read(card_a);
    const ReadCard after = read(fold.bytes);
    const Contact c = contact_of(after.record);
    EXPECT_EQ(c.text[field::email], "jan@novak.cz");
    EXPECT_EQ(c.text[field::telefon], "+420 222 333 444");
    EXPECT_EQ(c.text[field::mobil], "+420 603 000 111");
    EXPECT_TRUE(same_texts(before.record, after.record));
    // Folding again adds nothing.
    EXPECT_EQ(folded(fold.bytes, card_b).bytes, fold.bytes);
}

TEST(CardFold, AValueTheBookWouldTakeIsLeftOut) {
    // This card has no mobile; the other's would become the entry's: it stays out, told.
    const std::string without_cell =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nov\xC3\xA1k;Jan;;;\r\nFN:Jan Nov\xC3\xA1k\r\n"
        "EMAIL:jan@novak.cz\r\nEND:VCARD\r\n";
    const std::string with_cell =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nov\xC3\xA1k;Jan;;;\r\nFN:Jan Nov\xC3\xA1k\r\n"
        "TEL;TYPE=CELL:777111222\r\nEMAIL;TYPE=HOME:jan@doma.cz\r\nEND:VCARD\r\n";
    const Fold fold = folded(without_cell, with_cell);
    EXPECT_EQ(fold.left_out, (std::vector<std::string>{"TEL 777111222"}));
    EXPECT_EQ(fold.bytes,
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nov\xC3\xA1k;Jan;;;\r\nFN:Jan Nov\xC3\xA1k\r\n"
              "EMAIL:jan@novak.cz\r\nEMAIL;TYPE=HOME:jan@doma.cz\r\nEND:VCARD\r\n");
}

// A line copied as it stands reads as the line it was wherever it lands: its white space ahead
// (passed over after a blank line, a fold after another line) goes, and a blank line ends a line
// that would take in the next, as one did in the card it came from. A text this card would read
// otherwise than the other card does is written anew as that card meant it: 8-bit text naming no
// CHARSET is windows-1250 in a 2.1 card and UTF-8 in a 3.0 one (a byte that is none stands for
// "?"), and copied as it stood it would mean another text, which a second fold would not know
// for the one it took.
TEST(CardFold, EachLineAddedReadsAsItselfAmongTheOthers) {
    const std::string head = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nov\xC3\xA1k;Jan;;;\r\n";
    const std::string card_21 = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nov\xC3\xA1k;Jan\r\n";
    const struct {
        const char* what;
        std::string into;
        std::string from;
        std::string added;        // before the card's END
        bool as_it_stood = true;  // each value as the other card had it
    } cases[] = {
        {"white space ahead of a line after a blank one", head + "END:VCARD\r\n",
         head + "NOTE:Potkali jsme se\r\n\r\n X-TWITTER:@jan\r\nEND:VCARD\r\n",
         "NOTE:Potkali jsme se\r\nX-TWITTER:@jan\r\n"},
        {"a quoted-printable value ending in = before a blank line", head + "END:VCARD\r\n",
         head + "NOTE;ENCODING=QUOTED-PRINTABLE:Potkali=\r\n\r\nX-TWITTER:@jan\r\nEND:VCARD\r\n",
         "NOTE;ENCODING=QUOTED-PRINTABLE:Potkali=\r\n\r\nX-TWITTER:@jan\r\n"},
        {"a quoted-printable value ending in a CR, written anew for a 2.1 card",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nov\xC3\xA1k;Jan\r\nEND:VCARD\r\n",
         head + "NOTE;ENCODING=QUOTED-PRINTABLE:Potkali\r=\r\n\r\nEND:VCARD\r\n",
         "NOTE;ENCODING=QUOTED-PRINTABLE:Potkali\r=\r\n\r\n"},
        {"a folded line before the other card's VERSION:2.1 (it folds as 3.0 does)",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nov\xC3\xA1k;Jan\r\nEND:VCARD\r\n",
         "BEGIN:VCARD\r\nX-TWITTER:@jan\r\n  novak\r\nVERSION:2.1\r\nN:Nov\xC3\xA1k;Jan\r\n"
         "END:VCARD\r\n",
         "X-TWITTER:@jan novak\r\n"},
        {"the card's END after a blank line, with white space ahead",
         head + "NOTE:doma\r\n\r\n END:VCARD\r\n", head + "X-TWITTER:@jan\r\nEND:VCARD\r\n",
         "X-TWITTER:@jan\r\n\r\n"},
        {"windows-1250 of a 2.1 card into a 3.0 one", head + "END:VCARD\r\n",
         card_21 + "X-SPOUSE:Jana Nov\xE1kov\xE1\r\nEND:VCARD\r\n",
         "X-SPOUSE:Jana Nov\xC3\xA1kov\xC3\xA1\r\n", false},
        {"bytes that are no UTF-8 in a 3.0 card into a 2.1 one", card_21 + "END:VCARD\r\n",
         head + "X-SPOUSE:Nov\xE1kov\xE1\r\nEND:VCARD\r\n", "X-SPOUSE:Nov?kov?\r\n", false},
        {"UTF-8 of a 3.0 card into a 2.1 one, which reads it alike: as it stood",
         card_21 + "END:VCARD\r\n", head + "x-spouse:Nov\xC3\xA1kov\xC3\xA1\r\nEND:VCARD\r\n",
         "x-spouse:Nov\xC3\xA1kov\xC3\xA1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Fold fold = folded(c.into, c.from);
        const std::size_t end = c.into.rfind("END:VCARD");
        const std::size_t own = c.into.find_last_not_of(" \t", end - 1) + 1;
        EXPECT_EQ(fold.bytes, c.into.substr(0, own) + c.added + c.into.substr(own));
        // Every property of the other card but its frame and name is in the folded one as it
        // was there.
        const ReadCard from = read(c.from);
        const ReadCard after = read(fold.bytes);
        const std::vector<CardLine> none;
        for (const CardLine& line : c.as_it_stood ? from.document.lines : none) {
            const std::string& name = line.property.name;
            if (name == "BEGIN" || name == "VERSION" || name == "N" || name == "END") {
                continue;
            }
            const auto same = [&](const CardLine& l) {
                return l.property.name == line.property.name &&
                       l.property.value == line.property.value;
            };
            EXPECT_TRUE(std::any_of(after.document.lines.begin(), after.document.lines.end(), same))
                << line.property.name;
        }
        EXPECT_EQ(folded(fold.bytes, c.from).bytes, fold.bytes);
    }
}

TEST(CardFold, BytesThatAreNoCardAreRefused) {
    Fold fold;
    std::string why;
    EXPECT_FALSE(
        fold_card("no card", read(card_b), "b.vcf", platform::system_charsets(), fold, why));
    EXPECT_FALSE(why.empty());
}

}  // namespace
