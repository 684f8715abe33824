// A card of another program merged with an entry: what the book keeps replaced, everything else
// byte for byte as it was; and the merged card read back gives the entry.
#include "formats/vcard/card_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text.h"

namespace {

// A phone's card: folded lines, groups, parameters, what the book has no field for.
const std::string phone_card =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "PRODID:-//Phone//EN\r\n"
    "UID:6a2f3c1e-phone\r\n"
    "N:Dvo\xC5\x99\xC3\xA1k;Jan;Maria;Ing.;Ph.D.\r\n"
    "FN:Ing. Jan Maria Dvo\xC5\x99\xC3\xA1k\\, Ph.D.\r\n"
    "ORG:Firma s.r.o.;V\xC3\xBDvoj\r\n"
    "item1.EMAIL;TYPE=INTERNET,pref:jan@dvorak.cz\r\n"
    "item1.X-ABLabel:pr\xC3\xA1"
    "ce\r\n"
    "EMAIL;TYPE=HOME:jan@doma.cz\r\n"
    "TEL;TYPE=CELL:+420 777 888 999\r\n"
    "TEL;TYPE=WORK,VOICE:+420 222 333 444\r\n"
    "TEL;TYPE=HOME:+420 111 111 111\r\n"
    "ADR;TYPE=HOME:;;Dlouh\xC3\xA1 12;Praha;;110 00;\xC4\x8C"
    "esko\r\n"
    "BDAY:1980-01-31\r\n"
    "NOTE:Pozn\xC3\xA1mka na dva\r\n"
    "  \xC5\x99\xC3\xA1"
    "dky\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////\r\n"
    " ////////////////////////////////////////////////////wgALCAABAAEBAREA/8QAFBA\r\n"
    " BAAAAAAAAAAAAAAAAAAAAAP/aAAgBAQABPxA=\r\n"
    "CATEGORIES:rodina,pr\xC3\xA1"
    "ce\r\n"
    "X-SOCIAL:nekde\r\n"
    "URL:https://dvorak.cz\r\n"
    "END:VCARD\r\n";

ReadCard read(const std::string& bytes) {
    ReadCard card;
    std::string why;
    EXPECT_TRUE(read_card(bytes, platform::system_charsets(), card, why)) << why;
    return card;
}

// The lines of a card, each with its folded continuation lines.
std::vector<std::string> logical_lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        const std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line[0] == ' ' && !lines.empty()) {
            lines.back() += "\r\n" + line;
        } else {
            lines.push_back(line);
        }
        at = end + 2;
    }
    return lines;
}

bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(CardMerge, TheEntryGivenBackLeavesTheCardAsItIs) {
    const ReadCard card = read(phone_card);
    EXPECT_EQ(merged_card(card, contact_of(card.record), platform::system_charsets()), phone_card);
}

TEST(CardMerge, OnlyWhatTheBookKeepsChanges) {
    const ReadCard card = read(phone_card);
    Contact entry = contact_of(card.record);
    entry.text[field::prijmeni] = "Dvořáček";
    entry.text[field::email] = "jd@firma.cz";
    entry.text[field::telefon] = "+420 555 666 777";
    entry.text[field::mobil] = "";
    entry.text[field::psc] = "60200";
    const std::string merged = merged_card(card, entry, platform::system_charsets());
    const std::vector<std::string> before = logical_lines(phone_card);
    const std::vector<std::string> after = logical_lines(merged);
    // The changed lines, each with its group and parameters.
    EXPECT_TRUE(has(after, "N:Dvořáček;Jan;Maria;Ing.;Ph.D.")) << merged;
    EXPECT_TRUE(has(after, "item1.EMAIL;TYPE=INTERNET,pref:jd@firma.cz")) << merged;
    EXPECT_TRUE(has(after, "TEL;TYPE=WORK,VOICE:+420 555 666 777")) << merged;
    EXPECT_TRUE(has(after, "ADR;TYPE=HOME:;;Dlouhá 12;Praha;;60200;Česko")) << merged;
    EXPECT_FALSE(has(after, "TEL;TYPE=CELL:+420 777 888 999"));  // Mobil emptied: removed
    // FN follows the name, from all of N: the suffix the book has no room for stays in it.
    EXPECT_TRUE(has(after, "FN:Ing. Jan Maria Dvořáček Ph.D.")) << merged;
    // Every other line as it stood, in its place.
    std::vector<std::string> kept;
    for (const std::string& line : before) {
        if (line.rfind("N:", 0) != 0 && line.rfind("FN:", 0) != 0 &&
            line.rfind("item1.EMAIL", 0) != 0 && line.rfind("TEL;TYPE=CELL", 0) != 0 &&
            line.rfind("TEL;TYPE=WORK", 0) != 0 && line.rfind("ADR", 0) != 0) {
            kept.push_back(line);
        }
    }
    std::vector<std::string> rest;
    for (const std::string& line : after) {
        if (std::find(kept.begin(), kept.end(), line) != kept.end()) {
            rest.push_back(line);
        }
    }
    EXPECT_EQ(rest, kept);
    // And the card read back gives the entry.
    EXPECT_EQ(contact_of(read(merged).record).text, entry.text);
}

TEST(CardMerge, AnEmptiedFieldLeavesTheCardsFurtherValues) {
    // The book empties E-mail and Telefon: the lines they came from go, and the card's further
    // e-mail and telephone, which the book never had, stay and are what it gives now.
    const ReadCard card = read(phone_card);
    Contact entry = contact_of(card.record);
    entry.text[field::email] = "";
    entry.text[field::telefon] = "";
    const std::string merged = merged_card(card, entry, platform::system_charsets());
    const std::vector<std::string> after = logical_lines(merged);
    EXPECT_FALSE(has(after, "item1.EMAIL;TYPE=INTERNET,pref:jan@dvorak.cz"));
    EXPECT_FALSE(has(after, "TEL;TYPE=WORK,VOICE:+420 222 333 444"));
    EXPECT_TRUE(has(after, "EMAIL;TYPE=HOME:jan@doma.cz"));
    EXPECT_TRUE(has(after, "TEL;TYPE=HOME:+420 111 111 111"));
    const Contact now = contact_of(read(merged).record);
    EXPECT_EQ(now.text[field::email], "jan@doma.cz");
    EXPECT_EQ(now.text[field::telefon], "+420 111 111 111");
}

TEST(CardMerge, TheMergedCardGivesTheEntryBack) {
    const std::vector<std::string> cards = {
        // One value of each kind, and what the book has no field for.
        "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:x\r\nN:Dvo\xC5\x99\xC3\xA1k;Jan;;Ing.;\r\n"
        "FN:Jan\r\nEMAIL:jan@dvorak.cz\r\nTEL;TYPE=CELL:777\r\nTEL:222\r\nURL:x.cz\r\n"
        "ADR:;;Dlouh\xC3\xA1 12;Praha;;11000;\r\nBDAY:1980-01-31\r\nEND:VCARD\r\n",
        // Nothing but a name.
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jana\r\nEND:VCARD\r\n",
        // vCard 4.0 with a tel: URI and no N.
        "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Petr Mal\xC3\xBD\r\n"
        "TEL;VALUE=uri;TYPE=cell:tel:+420603111222\r\nEND:VCARD\r\n",
        // vCard 2.1 in quoted-printable, line ends of LF only.
        "BEGIN:VCARD\nVERSION:2.1\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=C5=98=C3=ADha;Kv=\n"
        "=C4=9Bta\nTEL;CELL:603\nEND:VCARD\n",
    };
    std::vector<Contact> entries(3);
    entries[0].text = {"Mgr.",  "Anna",         "Nová",        "Květná",   "5",
                       "60200", "anna@nova.cz", "www.nova.cz", "+420 222", "+420 777"};
    entries[1].text = {"", "", "Říha", "", "", "", "", "", "", ""};
    entries[2].text = {"", "Jan", "", "Dlouhá 1234/12a", "", "11000", "", "", "", "603"};
    for (const std::string& bytes : cards) {
        const ReadCard card = read(bytes);
        for (const Contact& entry : entries) {
            const std::string merged = merged_card(card, entry, platform::system_charsets());
            EXPECT_EQ(contact_of(read(merged).record).text, entry.text) << merged;
            // Line ends as the card has them.
            const bool lf_only = bytes.find("\r\n") == std::string::npos;
            EXPECT_EQ(merged.find("\r\n") == std::string::npos, lf_only) << merged;
        }
    }
}

TEST(CardMerge, WhatAnEncodingCarriedIsWrittenSoThatTheCardReads) {
    // Parts the entry leaves as they were are kept from the decoded value: a line break in them
    // is written as the escape (a backslash before it stays a backslash), a zero byte as "?".
    struct Case {
        std::string card;
        std::size_t changed;  // the field the entry changes
        std::string line;     // the line the merge writes
    };
    const std::vector<Case> cases = {
        {"BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:Nov\\=0D=0A=C3=A1k=00;Jan\r\n"
         "END:VCARD\r\n",
         field::jmeno, "N;CHARSET=UTF-8:Nov\\\\\\n\xC3\xA1k?;Petr;;;\r\n"},
        {"BEGIN:VCARD\r\nVERSION:2.1\r\nN:A\r\n"
         "ADR;ENCODING=QUOTED-PRINTABLE:;;Dlouh=C3=A1 12;Praha=0D1=0A2;;11000;\r\nEND:VCARD\r\n",
         field::psc, "ADR;CHARSET=UTF-8:;;Dlouh\xC3\xA1 12;Praha\\n1\\n2;;Petr;\r\n"},
    };
    for (const Case& c : cases) {
        const ReadCard card = read(c.card);
        Contact entry = contact_of(card.record);
        entry.text[c.changed] = "Petr";
        const std::string merged = merged_card(card, entry, platform::system_charsets());
        EXPECT_NE(merged.find(c.line), std::string::npos) << merged;
        EXPECT_EQ(contact_of(read(merged).record).text, entry.text) << merged;
    }
}

TEST(CardMerge, ALineOfItsOwnAfterAnEmptyLineStaysOne) {
    // A 2.1 base64 value ends at an empty line; a line after it that begins with white space is
    // a line of its own. The lines the merge adds before END, or the line it rewrites before
    // such a line, must not make it the continuation of theirs.
    const std::vector<std::string> cards = {
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nov\xC3\xA1k;Jan\r\n"
        "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n /9j/4AAQ\r\n\r\n END:VCARD\r\n",
        "BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n /9j/4AAQ\r\n\r\n"
        " N:Nov\xC3\xA1k;Jan\r\nEND:VCARD\r\n",
    };
    for (const std::string& bytes : cards) {
        const ReadCard card = read(bytes);
        EXPECT_EQ(merged_card(card, contact_of(card.record), platform::system_charsets()), bytes);
        Contact entry = contact_of(card.record);
        entry.text[field::prijmeni] = "Svoboda";
        entry.text[field::email] = "jan@svoboda.cz";
        const std::string merged = merged_card(card, entry, platform::system_charsets());
        EXPECT_EQ(contact_of(read(merged).record).text, entry.text) << merged;
        EXPECT_NE(merged.find("/9j/4AAQ\r\n\r\n"), std::string::npos) << merged;
    }
}

TEST(CardMerge, TheBlankLinesThatEndALineStayWhenItIsWrittenAnewOrRemoved) {
    // In 2.1 a line that starts with white space folds into the line before: a blank line
    // between them ends the first, and must stay when that line is rewritten or removed.
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nov\xC3\xBD;Jan\r\n\r\n NOTE:x\r\n"
        "EMAIL:jan@novy.cz\r\n\r\n TEL;CELL:777\r\nEND:VCARD\r\n";
    const ReadCard read_card = read(card);
    Contact entry = contact_of(read_card.record);
    ASSERT_EQ(entry.text[field::mobil], "777");
    entry.text[field::jmeno] = "Petr";
    entry.text[field::email].clear();
    const std::string merged = merged_card(read_card, entry, platform::system_charsets());
    EXPECT_EQ(merged,
              "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nov\xC3\xBD;Petr;;;\r\n\r\n NOTE:x\r\n"
              "\r\n TEL;CELL:777\r\nFN:Petr Nov\xC3\xBD\r\nEND:VCARD\r\n");
    EXPECT_EQ(contact_of(read(merged).record).text, entry.text) << merged;
}

TEST(CardMerge, WhatIsNotOneCardIsRefused) {
    for (const std::string bytes :
         {"", "BEGIN:VCARD\r\nFN:a\r\n", "FN:a\r\n",
          "BEGIN:VCARD\r\nFN:a\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:b\r\nEND:VCARD\r\n",
          "BEGIN:VCARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\n",
          "BEGIN:VCARD\r\nno colon\r\nEND:VCARD\r\n"}) {
        ReadCard card;
        std::string why;
        EXPECT_FALSE(read_card(bytes, platform::system_charsets(), card, why)) << bytes;
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
