// vCards written and read: folding, escaping, the reader's rules for untrusted input, and the
// mapping of cards from elsewhere onto the book's fields.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/cp852.h"
#include "formats/entry/contact.h"
#include "formats/vcard/vcard_map.h"
#include "formats/vcard/vcard_read.h"
#include "formats/vcard/vcard_write.h"
#include "platform/text.h"
#include "tests/unit/misfit_print.h"

namespace {

struct Read {
    std::vector<VcardCard> cards;
    std::string error;
    std::size_t error_line = 0;
};

// Reads text whole, or a byte at a time: the results must not differ.
Read read_cards(const std::string& text, std::size_t piece = 0) {
    Read r;
    VcardReader reader(
        [&](VcardCard& c) {
            r.cards.push_back(c);
            return true;
        },
        wanted_property);
    bool ok = true;
    if (piece == 0) {
        ok = reader.feed(text);
    } else {
        for (std::size_t i = 0; ok && i < text.size(); i += piece) {
            ok = reader.feed(std::string_view(text).substr(i, piece));
        }
    }
    if (ok) {
        reader.finish();
    }
    r.error = reader.error();
    r.error_line = reader.error_line();
    return r;
}

Contact contact(std::initializer_list<std::pair<std::size_t, std::string>> texts) {
    Contact c;
    for (const auto& [i, t] : texts) {
        c.text[i] = t;
    }
    return c;
}

Contact mapped(const std::string& card_text, Misfits* misfits = nullptr) {
    const Read r = read_cards(card_text);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.cards.size(), 1u);
    Misfits m;
    Contact c =
        r.cards.empty() ? Contact{} : contact_of_card(r.cards[0], platform::system_charsets(), m);
    if (misfits != nullptr) {
        *misfits = m;
    }
    return c;
}

std::string written(const Contact& c, bool version4 = false) {
    std::string out;
    Misfits misfits;
    write_vcard(out, c, version4, "adresar-0000000000000001", misfits);
    return out;
}

TEST(VcardWrite, LinesAreFoldedAt75OctetsNeverInsideACharacter) {
    Contact c;
    c.text[field::mobil] = "";
    for (int i = 0; i < 74; ++i) {
        c.text[field::mobil] += "ž";  // two octets each
    }
    const std::string out = written(c);
    std::size_t start = 0;
    std::string unfolded;
    while (start < out.size()) {
        const std::size_t end = out.find("\r\n", start);
        ASSERT_NE(end, std::string::npos) << "every line ends with CRLF";
        const std::string line = out.substr(start, end - start);
        EXPECT_LE(line.size(), 75u) << line;
        EXPECT_TRUE(valid_utf8(line)) << "a line cut inside a character: " << line;
        unfolded += line[0] == ' ' ? line.substr(1) : (unfolded.empty() ? "" : "\n") + line;
        start = end + 2;
    }
    EXPECT_NE(unfolded.find("TEL;TYPE=CELL:" + c.text[field::mobil] + "\n"), std::string::npos);
}

TEST(VcardWrite, CardsOfBothVersions) {
    const Contact c = contact({{field::titul, "Ing."},
                               {field::jmeno, "Jan"},
                               {field::prijmeni, "Dvořák"},
                               {field::adresa, "Dlouhá"},
                               {field::cp, "12"},
                               {field::psc, "11000"},
                               {field::email, "jan@x.cz"},
                               {field::url, "www.x.cz/a,b"},
                               {field::telefon, "222;333"},
                               {field::mobil, "777"}});
    EXPECT_EQ(written(c),
              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:adresar-0000000000000001\r\n"
              "N:Dvořák;Jan;;Ing.;\r\nFN:Ing. Jan Dvořák\r\nEMAIL;TYPE=INTERNET:jan@x.cz\r\n"
              "URL:www.x.cz/a,b\r\nTEL;TYPE=VOICE:222\\;333\r\nTEL;TYPE=CELL:777\r\n"
              "ADR:;;Dlouhá 12;;;11000;\r\nEND:VCARD\r\n");
    EXPECT_EQ(written(c, true),
              "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:adresar-0000000000000001\r\n"
              "N:Dvořák;Jan;;Ing.;\r\nFN:Ing. Jan Dvořák\r\nEMAIL:jan@x.cz\r\n"
              "URL:www.x.cz/a,b\r\nTEL;TYPE=voice:222\\;333\r\nTEL;TYPE=cell:777\r\n"
              "ADR:;;Dlouhá 12;;;11000;\r\nEND:VCARD\r\n");
}

TEST(VcardWrite, EveryCardHasAName) {
    const std::vector<std::pair<Contact, std::string>> cases = {
        {contact({{field::email, "a@b.cz"}, {field::mobil, "7"}}), "FN:a@b.cz\r\n"},
        {contact({{field::mobil, "777 888"}}), "FN:777 888\r\n"},
        {contact({{field::psc, "11000"}}), "FN:11000\r\n"},
        {Contact{}, "FN:(prázdná položka)\r\n"},
    };
    for (const auto& [c, fn] : cases) {
        EXPECT_NE(written(c).find(fn), std::string::npos) << fn;
    }
}

TEST(VcardWrite, UidsAndTheirFileNames) {
    EXPECT_EQ(entry_uid(0xABCDEF, 1), "adresar-0000000000abcdef");
    EXPECT_EQ(entry_uid(0xABCDEF, 3), "adresar-0000000000abcdef-3");
    std::uint64_t hash = 0;
    unsigned nth = 0;
    ASSERT_TRUE(is_own_file_name("adresar-0000000000abcdef-3.vcf", hash, nth));
    EXPECT_EQ(hash, 0xABCDEFu);
    EXPECT_EQ(nth, 3u);
    for (const char* other : {"adresar-0000000000abcdef-1.vcf", "adresar-0000000000abcdef-03.vcf",
                              "adresar-0000000000ABCDEF.vcf", "adresar-abc.vcf", "card.vcf",
                              "adresar-0000000000abcdef.vcf.tmp"}) {
        EXPECT_FALSE(is_own_file_name(other, hash, nth)) << other;
    }
}

TEST(VcardRead, RulesOfTheFormat) {
    struct Case {
        const char* what;
        std::string text;
        std::string property;  // NAME=value of the first kept property
        std::string error;     // the start of the error, or empty
        std::size_t line;
    };
    const std::vector<Case> cases = {
        {"3.0 folding drops one space",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jan No\r\n  vák\r\nEND:VCARD\r\n", "FN=Jan No vák", "",
         0},
        {"2.1 folding keeps it", "BEGIN:VCARD\nVERSION:2.1\nFN:Jan\n Novák\nEND:VCARD\n",
         "FN=Jan Novák", "", 0},
        {"LF alone", "BEGIN:VCARD\nFN:x\nEND:VCARD\n", "FN=x", "", 0},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "BEGIN:VCARD\r\nFN:x\r\nEND:VCARD\r\n",
         "FN=x", "", 0},
        {"quoted-printable soft line breaks",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:Dvo=C5=99=\r\n=C3=A1k;Jan\r\n"
         "END:VCARD\r\n",
         "N=Dvo=C5=99=C3=A1k;Jan", "", 0},
        {"a soft line break in a value nobody keeps",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nNOTE;ENCODING=QUOTED-PRINTABLE:zavolat na =\r\n"
         "TEL:603 123 456\r\nFN:x\r\nEND:VCARD\r\n",
         "FN=x", "", 0},
        {"2.1 base64 runs to a blank line",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\nSkZJRgAB\r\n"
         "AQEASABI\r\n\r\nTEL;CELL:777\r\nEND:VCARD\r\n",
         "TEL=777", "", 0},
        {"2.1 base64 ended by the next property",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO;BASE64:AAAA\r\nBBBB\r\nEMAIL;INTERNET:a@b\r\n"
         "END:VCARD\r\n",
         "EMAIL=a@b", "", 0},
        {"group and quoted parameter",
         "BEGIN:VCARD\r\nitem1.EMAIL;TYPE=\"a:b\";type=INTERNET:x@y\r\nEND:VCARD\r\n", "EMAIL=x@y",
         "", 0},
        {"no END", "BEGIN:VCARD\r\nFN:x\r\n", "", "karta nemá END:VCARD", 1},
        {"BEGIN inside a card", "BEGIN:VCARD\r\nFN:x\r\nBEGIN:VCARD\r\nEND:VCARD\r\n", "",
         "BEGIN:VCARD uvnitř karty, která začala na řádku 1", 3},
        {"binary", std::string("BEGIN:VCARD\r\nFN:a\0b\r\n", 18), "", "binární data", 2},
        {"text before a card", "Hello\r\nBEGIN:VCARD\r\n", "", "řádek bez dvojtečky", 1},
        {"a property outside a card", "FN:x\r\n", "", "text mimo kartu", 1},
        {"a name that is no name", "BEGIN:VCARD\r\nF N:x\r\n", "", "neplatný název vlastnosti", 2},
        {"END without BEGIN", "END:VCARD\r\n", "", "END bez BEGIN:VCARD", 1},
        {"BEGIN of something else", "BEGIN:VCALENDAR\r\n", "", "BEGIN:VCALENDAR nezačíná vCard", 1},
        {"a head without a colon, overlong", "BEGIN:VCARD\r\n" + std::string(20000, 'A'), "",
         "řádek bez dvojtečky delší", 2},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            const Read r = read_cards(c.text, piece);
            if (!c.error.empty()) {
                EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << c.what;
                EXPECT_EQ(r.error_line, c.line) << c.what;
                continue;
            }
            ASSERT_EQ(r.error, "") << c.what;
            ASSERT_EQ(r.cards.size(), 1u) << c.what;
            ASSERT_FALSE(r.cards[0].properties.empty()) << c.what;
            const VcardProperty& p = r.cards[0].properties[0];
            EXPECT_EQ(p.name + "=" + p.value, c.property) << c.what << " in pieces of " << piece;
        }
    }
}

TEST(VcardRead, ValuesNobodyWantsAreNotKeptAndLongOnesAreBounded) {
    const std::string photo(5 << 20, 'A');  // 5 MB of base64 on one folded line
    std::string text = "BEGIN:VCARD\r\nVERSION:3.0\r\nPHOTO;ENCODING=b:";
    for (std::size_t i = 0; i < photo.size(); i += 74) {
        text += photo.substr(i, 74) + "\r\n ";
    }
    text += "\r\nNOTE:" + std::string(200000, 'n') + "\r\nFN:" + std::string(200000, 'f') +
            "\r\nEND:VCARD\r\n";
    const Read r = read_cards(text);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.cards.size(), 1u);
    ASSERT_EQ(r.cards[0].properties.size(), 1u);
    EXPECT_EQ(r.cards[0].properties[0].value.size(), VcardReader::value_bound);
    EXPECT_TRUE(r.cards[0].properties[0].cut);
    EXPECT_EQ(r.cards[0].dropped, (std::vector<std::string>{"PHOTO", "NOTE"}));
}

TEST(VcardMap, CardsFromElsewhere) {
    struct Case {
        const char* what;
        std::string card;
        std::vector<std::pair<std::size_t, std::string>> fields;
        Misfits misfits;
    };
    const std::vector<Case> cases = {
        {"2.1 from an old phone, quoted-printable in windows-1250",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=WINDOWS-1250;ENCODING=QUOTED-PRINTABLE:"
         "=8Erout;Ji=F8=ED\r\nTEL;CELL;PREF:+420777\r\nTEL;HOME:+420222\r\nTEL;WORK:+420333\r\n"
         "END:VCARD\r\n",
         {{field::prijmeni, "Žrout"},
          {field::jmeno, "Jiří"},
          {field::mobil, "+420777"},
          {field::telefon, "+420222"}},
         {{Misfit::Kind::another_telephone, "", "+420333"}}},
        {"3.0 with groups, types in lists and escapes",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nováková;Jana;Marie;Mgr.;Ph.D.\r\nFN:Jana Nováková\r\n"
         "item1.EMAIL;TYPE=INTERNET,HOME:jana@a.cz\r\nitem2.EMAIL;TYPE=INTERNET,WORK,pref:j@b."
         "cz\r\n"
         "TEL;TYPE=CELL,VOICE:603 111 222\r\nADR;TYPE=HOME:;;Na Příkopě 5\\, 2. patro;Praha;;110 "
         "00;"
         "Česko\r\nORG:Firma\r\nNOTE:x\r\nX-ABLabel:y\r\nEND:VCARD\r\n",
         {{field::prijmeni, "Nováková"},
          {field::jmeno, "Jana Marie"},
          {field::titul, "Mgr. Ph.D."},
          {field::email, "j@b.cz"},
          {field::mobil, "603 111 222"},
          {field::adresa, "Na Příkopě 5, 2. patro"},
          {field::psc, "11000"}},  // a Czech postcode with its space, as the field holds it
         {{Misfit::Kind::another_email, "", "jana@a.cz"},
          {Misfit::Kind::address_part, "city", "Praha"},
          {Misfit::Kind::address_part, "country", "Česko"},
          {Misfit::Kind::not_kept, "ORG", ""},
          {Misfit::Kind::not_kept, "NOTE", ""}}},
        {"4.0 with a tel: URI and only FN",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Karel Havlíček Borovský\r\n"
         "TEL;VALUE=uri;TYPE=\"voice,cell\":tel:+420-604-000-000\r\nURL:https://x.cz/?a=1,2\r\n"
         "END:VCARD\r\n",
         {{field::jmeno, "Karel Havlíček"},
          {field::prijmeni, "Borovský"},
          {field::mobil, "+420-604-000-000"},
          {field::url, "https://x.cz/?a=1,2"}},
         {}},
        {"a single name is a surname, a second mobile goes to Telefon, line breaks become spaces",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Máma\r\nTEL;TYPE=cell:1\r\nTEL;TYPE=cell:2\r\n"
         "ADR:;;Dlouhá\\n12;;;;\r\nEND:VCARD\r\n",
         {{field::prijmeni, "Máma"},
          {field::mobil, "1"},
          {field::telefon, "2"},
          {field::adresa, "Dlouhá"},
          {field::cp, "12"}},
         {{Misfit::Kind::line_breaks, "", ""}}},
        {"a text that starts as a tel: URI is a text unless it says it is a URI",
         "BEGIN:VCARD\r\nVERSION:4.0\r\nN:A;;;;\r\nTEL:tel:123\r\n"
         "TEL;VALUE=uri;TYPE=cell:tel:777\r\nEND:VCARD\r\n",
         {{field::prijmeni, "A"}, {field::telefon, "tel:123"}, {field::mobil, "777"}},
         {}},
        {"FN split as every whole name; a house number too long for its field stays in the street",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ing. Jan Novák\\, Ph.D.\r\n"
         "ADR:;;Dlouhá 1234/12a;;;;\r\nEND:VCARD\r\n",
         {{field::titul, "Ing. Ph.D."},
          {field::jmeno, "Jan"},
          {field::prijmeni, "Novák"},
          {field::adresa, "Dlouhá 1234/12a"}},
         {}},
        {"the house number said apart",
         "BEGIN:VCARD\r\nVERSION:3.0\r\nN:A;;;;\r\nADR:;;Třída "
         "28;;;;\r\nX-ADRESAR-CP:\r\nEND:VCARD\r\n",
         {{field::prijmeni, "A"}, {field::adresa, "Třída 28"}},
         {}},
    };
    for (const Case& c : cases) {
        Misfits misfits;
        const Contact got = mapped(c.card, &misfits);
        Contact expected;
        for (const auto& [i, t] : c.fields) {
            expected.text[i] = t;
        }
        for (std::size_t i = 0; i < field_count; ++i) {
            EXPECT_EQ(got.text[i], expected.text[i]) << c.what << ": " << field_label(i);
        }
        EXPECT_EQ(misfits, c.misfits) << c.what;
    }
}

// Random entries as the book can hold them, written and read back: every text comes back.
TEST(VcardMap, EveryTextComesBackFromBothVersions) {
    std::mt19937 random(20261216);
    const std::vector<std::string> pieces = {"a", "Ž",  "ř", " ", ",", ";", "\\", ":", "=", "1",
                                             "2", "\"", "é", "ů", "x", "-", ".",  "/", "€"};
    for (int round = 0; round < 2000; ++round) {
        Contact c;
        for (std::size_t i = 0; i < field_count; ++i) {
            const std::size_t words = random() % 4;
            std::string text;
            for (std::size_t w = 0; w < words; ++w) {
                text += pieces[random() % pieces.size()];
            }
            // The book's texts have no space at their ends (the mapping trims them).
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            while (!text.empty() && text.front() == ' ')
                text.erase(0, 1);
            c.text[i] = text;
        }
        Misfits ignored;
        const polozka pol = record_of(c, ignored);
        const Contact stored = contact_of(pol);
        for (const bool version4 : {false, true}) {
            const Contact back = mapped(written(stored, version4));
            Misfits misfits;
            const polozka again = record_of(back, misfits);
            ASSERT_TRUE(same_texts(pol, again)) << written(stored, version4);
        }
    }
}

}  // namespace
