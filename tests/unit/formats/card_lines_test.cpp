// The one reader of a card file's lines: a card read as import reads a file (in pieces, values
// bounded) and as the sync reads a card of its folder gives the same card and the same entry,
// or the same refusal, for each case the two readings once took apart.
#include "formats/vcard/card_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/vcard/card_merge.h"
#include "formats/vcard/vcard_read.h"
#include "platform/text.h"
#include "tests/unit/misfit_print.h"

namespace {

struct Import {
    std::vector<VcardCard> cards;
    std::string error;
    std::size_t error_line = 0;
};

Import read_as_import(const std::string& text, std::size_t piece) {
    Import r;
    VcardReader reader(
        [&](VcardCard& c) {
            r.cards.push_back(c);
            return true;
        },
        wanted_property);
    bool ok = true;
    for (std::size_t at = 0; ok && at < text.size(); at += piece) {
        ok = reader.feed(std::string_view(text).substr(at, piece));
    }
    if (ok) {
        reader.finish();
    }
    r.error = reader.error();
    r.error_line = reader.error_line();
    return r;
}

// A text in UTF-16 or UTF-32 of a byte order, made here apart from the code under test.
std::string in_units(const std::u32string& text, std::size_t size, bool little) {
    std::string out;
    const auto unit = [&](char32_t u) {
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t shift = little ? 8 * i : 8 * (size - 1 - i);
            out += static_cast<char>((u >> shift) & 0xFF);
        }
    };
    for (const char32_t c : text) {
        if (size == 2 && c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    return out;
}

// The properties as "NAME=value", and "cut" after a value kept to the bound.
std::vector<std::string> properties_of(const VcardCard& card) {
    std::vector<std::string> out;
    for (const VcardProperty& p : card.properties) {
        out.push_back(p.name + "=" + p.value + (p.cut ? " cut" : ""));
    }
    return out;
}

TEST(CardLines, ImportAndSyncReadACardAlike) {
    struct Case {
        const char* what;
        std::string card;
        std::vector<std::string> properties;  // those the mapping reads
        std::string version;
        std::string error;  // the start of the refusal, or empty
        std::size_t line;   // its line
    };
    const std::string bound(VcardReader::value_bound, 'a');
    const std::u32string wide =
        U"BEGIN:VCARD\r\nVERSION:3.0\r\nN:Růžička;Honza 😀;;;\r\nEND:VCARD\r\n";
    const std::vector<std::string> wide_n = {"N=Růžička;Honza \xF0\x9F\x98\x80;;;"};
    const std::vector<Case> cases = {
        // Apple's Address Book writes UTF-16 without a byte order mark: the zero bytes of
        // "BEGIN:VCARD" tell it, as they tell UTF-32.
        {"UTF-16LE without a byte order mark", in_units(wide, 2, true), wide_n, "3.0", "", 0},
        {"UTF-16BE with its mark", in_units(U"\uFEFF" + wide, 2, false), wide_n, "3.0", "", 0},
        {"UTF-16BE without a mark, blank lines first", in_units(U"\r\n" + wide, 2, false), wide_n,
         "3.0", "", 0},
        {"UTF-32LE with its mark", in_units(U"\uFEFF" + wide, 4, true), wide_n, "3.0", "", 0},
        {"UTF-32BE without a mark", in_units(wide, 4, false), wide_n, "3.0", "", 0},
        {"a lone surrogate in UTF-16 is no text",
         in_units(U"BEGIN:VCARD\r\nN:A;;;;\r\n", 2, true) + std::string("\x00\xD8", 2) +
             in_units(U"B;;;;\r\nEND:VCARD\r\n", 2, true),
         {},
         "",
         "bajty, které nejsou znakem UTF-16LE, nejde o vCard",
         3},
        {"UTF-16 that ends inside a character",
         in_units(U"BEGIN:VCARD\r\nN:A;;;;\r\nEND:VCARD\r\n", 2, true) + "\n",
         {},
         "",
         "text končí uprostřed znaku UTF-16LE, nejde o vCard",
         4},
        {"binary data that starts with a zero byte stays binary data",
         std::string("\0\x01\x02\x03"
                     "BEGIN:VCARD\r\n",
                     17),
         {},
         "",
         "binární data (bajt 0), nejde o vCard",
         1},
        {"a CR inside a value is a byte of it, a line break that the mapping makes a space",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nov\rT ák;Jan;;;\r\nEND:VCARD\r\n",
         {"N=Nov\rT ák;Jan;;;"},
         "3.0",
         "",
         0},
        {"a zero byte is no text",
         std::string("BEGIN:VCARD\r\nN:A\0B;;;;\r\nEND:VCARD\r\n", 34),
         {},
         "",
         "binární data (bajt 0), nejde o vCard",
         2},
        {"the CRs before LF are its break: line ends converted twice",
         "BEGIN:VCARD\r\r\nVERSION:3.0\r\r\nN:Dvořák;Jan;;;\r\r\nEND:VCARD\r\r\n",
         {"N=Dvořák;Jan;;;"},
         "3.0",
         "",
         0},
        {"the CRs at the very end are the last line's break",
         "BEGIN:VCARD\nVERSION:3.0\nFN:Jan\nEND:VCARD\r\r",
         {"FN=Jan"},
         "3.0",
         "",
         0},
        {"the first VERSION says how the card is folded",
         "BEGIN:VCARD\nVERSION:2.1\nVERSION:3.0\nFN:Jan\n Novák\nEND:VCARD\n",
         {"FN=Jan Novák"},
         "2.1",
         "",
         0},
        {"a blank line ends a quoted-printable value a soft break left open",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:Nov=C3=A1k=\r\n\r\n"
         " FN:Jan\r\nEND:VCARD\r\n",
         {"N=Nov=C3=A1k", "FN=Jan"},
         "2.1",
         "",
         0},
        {"a 2.1 base64 value goes on in lines of base64 as they stand, up to the next property",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=BASE64:Tm92\r\nw6Fr O0ph \r\nbg==\r\n"
         "TEL;CELL:777\r\nEND:VCARD\r\n",
         {"N=Tm92w6Fr O0ph bg==", "TEL=777"},
         "2.1",
         "",
         0},
        {"a control byte in a parameter is no head",
         "BEGIN:VCARD\r\nN;X-A=a\x01"
         "b:A;;;;\r\nEND:VCARD\r\n",
         {},
         "",
         "řídicí znak v názvu vlastnosti, nejde o vCard",
         2},
        {"a head over its bound is refused",
         "BEGIN:VCARD\r\nN;X-A=" + std::string(CardLineReader::head_bound, 'x') + ":A\r\n",
         {},
         "",
         "řádek bez dvojtečky delší než",
         2},
        {"a value over its bound is kept to it",
         "BEGIN:VCARD\r\nN:" + bound + ";Jan\r\nEND:VCARD\r\n",
         {"N=" + bound + " cut"},
         "",
         "",
         0},
        {"a soft break just past the bound takes its own \"=\", not the value's",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:" + bound.substr(1) +
             "==\r\n\r\nEND:VCARD\r\n",
         {"FN=" + bound.substr(1) + "="},
         "2.1",
         "",
         0},
    };
    for (const Case& c : cases) {
        ReadCard sync;
        std::string why;
        const bool synced = read_card(c.card, platform::system_charsets(), sync, why);
        for (const std::size_t piece : {c.card.size(), std::size_t{1}, std::size_t{3}}) {
            const Import import = read_as_import(c.card, piece);
            if (!c.error.empty()) {
                EXPECT_EQ(import.error.substr(0, c.error.size()), c.error) << c.what;
                EXPECT_EQ(import.error_line, c.line) << c.what;
                EXPECT_FALSE(synced) << c.what;
                EXPECT_EQ(why, "řádek " + std::to_string(c.line) + ": " + import.error) << c.what;
                continue;
            }
            ASSERT_EQ(import.error, "") << c.what;
            ASSERT_EQ(import.cards.size(), 1u) << c.what;
            ASSERT_TRUE(synced) << c.what << ": " << why;
            const VcardCard& card = import.cards[0];
            EXPECT_EQ(properties_of(card), c.properties) << c.what;
            EXPECT_EQ(card.version, c.version) << c.what;
            EXPECT_EQ(properties_of(sync.card), properties_of(card)) << c.what;
            EXPECT_EQ(sync.card.version, card.version) << c.what;
            EXPECT_EQ(sync.card.dropped, card.dropped) << c.what;
            Misfits misfits;
            const Contact contact = contact_of_card(card, platform::system_charsets(), misfits);
            record_of(contact, misfits);
            EXPECT_EQ(contact.text, sync.contact.text) << c.what;
            EXPECT_EQ(misfits, sync.misfits) << c.what;
            EXPECT_EQ(write_card_document(sync.document), c.card) << c.what;
        }
    }
}

TEST(CardLines, TheEntryOfACarriageReturnInAName) {
    // The same through import and sync: the break between the words is a space.
    ReadCard card;
    std::string why;
    ASSERT_TRUE(read_card("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nov\rT ák;Jan;;;\r\nEND:VCARD\r\n",
                          platform::system_charsets(), card, why))
        << why;
    EXPECT_EQ(full_name(card.contact), "Jan Nov T ák");
    EXPECT_EQ(card.misfits, (Misfits{{Misfit::Kind::line_breaks, "", ""}}));
}

TEST(CardLines, WhatIsNotOneCardForTheSync) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "soubor nemá kartu"},
        {"\r\n  \r\n", "soubor nemá kartu"},
        {"BEGIN:VCARD\r\nN:A\r\nEND:VCARD\r\n\r\nBEGIN:VCARD\r\nN:B\r\nEND:VCARD\r\n",
         "řádek 5: za kartou je další text (víc karet?)"},
        {"BEGIN:VCARD\r\nN:A\r\n", "řádek 1: karta nemá END:VCARD"},
        {"N:A\r\nBEGIN:VCARD\r\nEND:VCARD\r\n", "řádek 1: text mimo kartu (před BEGIN:VCARD)"},
    };
    for (const auto& [bytes, expected] : cases) {
        CardDocument document;
        std::string why;
        EXPECT_FALSE(read_card_document(bytes, document, why)) << bytes;
        EXPECT_EQ(why, expected) << bytes;
    }
}

}  // namespace
