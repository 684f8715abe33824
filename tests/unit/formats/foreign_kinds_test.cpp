// What other programs write that the book once took wrongly, kind by kind, in every format that
// writes it: a fax or a pager is no telephone, a group or a mailing list no person, 8-bit text of
// a 2.1 card no "?", a given name only in the whole name no loss, an address too long no cut
// address. A card is read both ways the tool reads one, as import and as the sync, and must give
// the same. The fixtures are small and made here, in the shapes the programs write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/csv/columns.h"
#include "formats/ldif/ldif.h"
#include "formats/ldif/ldif_map.h"
#include "formats/vcard/card_merge.h"
#include "formats/vcard/vcard_map.h"
#include "formats/vcard/vcard_read.h"
#include "platform/text.h"
#include "tests/unit/misfit_print.h"

namespace {

using Fields = std::vector<std::pair<std::size_t, std::string>>;

// An entry as the book would store it, and what does not fit of it.
struct Taken {
    Contact contact;
    Misfits misfits;
};

// The contact as the book stores it, what does not fit told.
Contact stored(const Contact& c, Misfits& misfits) {
    return contact_of(record_of(c, misfits));
}

Contact contact_with(const Fields& fields) {
    Contact c;
    for (const auto& [i, t] : fields) {
        c.text[i] = t;
    }
    return c;
}

// A card as import reads it; and as the sync reads it, which must give the same.
Taken from_card(const std::string& text, std::string_view unnamed = {}) {
    std::vector<VcardCard> cards;
    VcardReader reader(
        [&](VcardCard& c) {
            cards.push_back(c);
            return true;
        },
        wanted_property);
    EXPECT_TRUE(reader.feed(text) && reader.finish()) << reader.error();
    EXPECT_EQ(cards.size(), 1u);
    Taken t;
    if (cards.empty()) {
        return t;
    }
    const Contact mapped =
        contact_of_card(cards[0], platform::system_charsets(), t.misfits, nullptr, unnamed);
    t.contact = stored(mapped, t.misfits);
    if (unnamed.empty()) {  // the sync names no character set
        ReadCard sync;
        std::string why;
        EXPECT_TRUE(read_card(text, platform::system_charsets(), sync, why)) << why;
        EXPECT_EQ(sync.contact.text, mapped.text);
        EXPECT_EQ(contact_of(sync.record).text, t.contact.text);
        EXPECT_EQ(sync.misfits, t.misfits);
    }
    return t;
}

Taken from_csv(const std::string& text) {
    Taken t;
    std::size_t rows = 0;
    CsvContactReader reader([](const std::vector<std::string>&) {},
                            [&](const Contact& c, std::size_t, Misfits& m) {
                                t.contact = c;
                                t.misfits = m;
                                ++rows;
                                return true;
                            });
    EXPECT_TRUE(reader.feed(text) && reader.finish()) << reader.error();
    EXPECT_EQ(rows, 1u);
    t.contact = stored(t.contact, t.misfits);
    return t;
}

Taken from_ldif(const std::string& text) {
    Taken t;
    std::size_t records = 0;
    LdifReader reader(
        [&](LdifRecord& r) {
            t.contact = contact_of_ldif(r, t.misfits);
            ++records;
            return true;
        },
        wanted_ldif_attribute);
    EXPECT_TRUE(reader.feed(text) && reader.finish()) << reader.error();
    EXPECT_EQ(records, 1u);
    t.contact = stored(t.contact, t.misfits);
    return t;
}

struct Case {
    const char* what;
    Taken got;
    Fields fields;
    Misfits misfits;
};

void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const Contact expected = contact_with(c.fields);
        for (std::size_t i = 0; i < field_count; ++i) {
            EXPECT_EQ(c.got.contact.text[i], expected.text[i]) << c.what << ": " << field_label(i);
        }
        EXPECT_EQ(c.got.misfits, c.misfits) << c.what;
    }
}

const std::string card_start = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Nový;Jan;;;\r\n";
const Fields jan = {{field::jmeno, "Jan"}, {field::prijmeni, "Nový"}};

Fields jan_and(Fields more) {
    Fields f = jan;
    f.insert(f.end(), more.begin(), more.end());
    return f;
}

TEST(ForeignKinds, AFaxAPagerOrANumberOfAnotherKindIsNeverATelephone) {
    using K = Misfit::Kind;
    const Misfits fax = {{K::fax, "", "+420 222 000 111"}};
    expect_cases({
        {"vCard 3.0: TYPE=WORK,FAX beside a voice line",
         from_card(card_start +
                   "TEL;TYPE=WORK,FAX:+420 222 000 111\r\nTEL;TYPE=VOICE:+420 222 333 444\r\n"
                   "END:VCARD\r\n"),
         jan_and({{field::telefon, "+420 222 333 444"}}), fax},
        {"vCard 3.0 as Apple writes it: type=WORK;type=FAX, alone",
         from_card(card_start + "TEL;type=WORK;type=FAX:+420 222 000 111\r\nEND:VCARD\r\n"), jan,
         fax},
        {"vCard 2.1's bare types, a cell fax",
         from_card("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Nový;Jan\r\nTEL;WORK;FAX:+420 222 000 111\r\n"
                   "TEL;CELL;FAX:+420 777 000 111\r\nEND:VCARD\r\n"),
         jan,
         {{K::fax, "", "+420 222 000 111"}, {K::fax, "", "+420 777 000 111"}}},
        {"vCard 4.0: a tel: URI of a fax",
         from_card("BEGIN:VCARD\r\nVERSION:4.0\r\nN:Nový;Jan;;;\r\n"
                   "TEL;VALUE=uri;TYPE=\"fax,work\":tel:+420 222 000 111\r\nEND:VCARD\r\n"),
         jan, fax},
        {"vCard: a pager, a modem and a textphone",
         from_card(card_start +
                   "TEL;TYPE=PAGER:111\r\nTEL;TYPE=MODEM:222\r\nTEL;TYPE=textphone:333\r\n"
                   "TEL;TYPE=CELL,TEXT:777 000 111\r\nEND:VCARD\r\n"),
         jan_and({{field::mobil, "777 000 111"}}),
         {{K::pager, "", "111"},
          {K::other_number, "MODEM", "222"},
          {K::other_number, "TEXTPHONE", "333"}}},
        {"Outlook's CSV: its fax and pager columns, and the TTY/TDD one",
         from_csv("First Name,Last Name,Business Fax,Pager,TTY/TDD Phone\r\n"
                  "Jan,Nový,+420 222 000 111,111,333\r\n"),
         jan,
         {{K::fax, "", "+420 222 000 111"},
          {K::pager, "", "111"},
          {K::other_number, "TTY/TDD Phone", "333"}}},
        {"Outlook's Czech CSV: the pager is its Operátor",
         from_csv("Jméno,Příjmení,Fax (zam.),Operátor\r\nJan,Nový,+420 222 000 111,111\r\n"),
         jan,
         {{K::fax, "", "+420 222 000 111"}, {K::pager, "", "111"}}},
        {"Thunderbird's CSV",
         from_csv("First Name,Last Name,Fax Number\r\nJan,Nový,+420 222 000 111\r\n"), jan, fax},
        {"LDIF",
         from_ldif("dn: cn=Jan Nový\ngivenName: Jan\nsn: Nový\n"
                   "facsimileTelephoneNumber: +420 222 000 111\n"),
         jan, fax},
    });
}

TEST(ForeignKinds, GroupsAndMailingListsAreNoEntries) {
    using K = Misfit::Kind;
    const auto group = [](std::string mark, std::string name) {
        return Misfits{{K::group, std::move(mark), std::move(name)}};
    };
    expect_cases({
        {"vCard 4.0: KIND:group with its members",
         from_card("BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:Rodina\r\n"
                   "MEMBER:urn:uuid:03a0e51f-d1aa-4385-8a53-e29025acd8af\r\n"
                   "EMAIL:rodina@a.cz\r\nEND:VCARD\r\n"),
         {},
         group("KIND:group", "Rodina")},
        {"Apple's X-ADDRESSBOOKSERVER-KIND, its name in N",
         from_card("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kolegové;;;;\r\n"
                   "X-ADDRESSBOOKSERVER-KIND:group\r\n"
                   "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:1\r\nEND:VCARD\r\n"),
         {},
         group("X-ADDRESSBOOKSERVER-KIND:group", "Kolegové")},
        {"Evolution's contact list",
         from_card("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Výbor\r\nX-EVOLUTION-LIST:TRUE\r\n"
                   "EMAIL;X-EVOLUTION-DEST-NAME=Jan:jan@a.cz\r\nEND:VCARD\r\n"),
         {},
         group("X-EVOLUTION-LIST:TRUE", "Výbor")},
        {"a card of another kind is an entry",
         from_card("BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:individual\r\nN:Nový;Jan;;;\r\n"
                   "X-EVOLUTION-LIST:FALSE\r\nEND:VCARD\r\n"),
         jan,
         {}},
        {"Thunderbird's mailing list in LDIF",
         from_ldif("dn: cn=new list\nobjectclass: top\nobjectclass: groupOfNames\ncn: new list\n"
                   "description: the list\n"
                   "member: cn=Jan Nový,mail=jan@a.cz\nmember: cn=Eva,mail=eva@a.cz\n"),
         {},
         group("objectClass: groupOfNames", "new list")},
        {"a directory's staff group",
         from_ldif("dn: cn=All Staff,ou=Groups,dc=firma,dc=cz\nobjectClass: top\n"
                   "objectClass: groupOfUniqueNames\ncn: All Staff\n"
                   "uniqueMember: uid=jan,ou=People,dc=firma,dc=cz\n"),
         {},
         group("objectClass: groupOfUniqueNames", "All Staff")},
        {"a person of a group's class as well is a person, whom nothing is lost of",
         from_ldif("dn: cn=Jan Nový\nobjectclass: inetOrgPerson\nobjectclass: groupOfNames\n"
                   "givenName: Jan\nsn: Nový\n"),
         jan,
         {}},
        {"a CSV row its Type column says is a group",
         from_csv("Type,Name,E-mail Address\r\ngroup,Rodina,rodina@a.cz\r\n"),
         {},
         group("Type: group", "Rodina")},
        {"a CSV row of a person beside it",
         from_csv("Type,First Name,Last Name\r\ncontact,Jan,Nový\r\n"),
         jan,
         {}},
    });
}

TEST(ForeignKinds, EightBitTextOfA21CardNamesNoCharacterSet) {
    using K = Misfit::Kind;
    const Fields ruzicka = {{field::jmeno, "Honza"}, {field::prijmeni, "Růžička"}};
    expect_cases({
        {"windows-1250, as Windows programs and old phones write 2.1",
         from_card("BEGIN:VCARD\r\nVERSION:2.1\r\nN:R\xF9\x9Ei\xE8ka;Honza\r\nEND:VCARD\r\n"),
         ruzicka,
         {{K::guessed_charset, "N", "windows-1250"}}},
        {"quoted-printable, no CHARSET",
         from_card("BEGIN:VCARD\r\nVERSION:2.1\r\nN;ENCODING=QUOTED-PRINTABLE:R=F9=9Ei=E8ka;"
                   "Honza\r\nEND:VCARD\r\n"),
         ruzicka,
         {{K::guessed_charset, "N", "windows-1250"}}},
        {"UTF-8 without CHARSET is UTF-8",
         from_card("BEGIN:VCARD\r\nVERSION:2.1\r\nN:Růžička;Honza\r\nEND:VCARD\r\n"),
         ruzicka,
         {}},
        {"the character set named for them (import's --charset): ISO-8859-2",
         from_card("BEGIN:VCARD\r\nVERSION:2.1\r\nN:R\xF9\xBEi\xE8ka;Honza\r\nEND:VCARD\r\n",
                   "ISO-8859-2"),
         ruzicka,
         {}},
        {"a 3.0 card is UTF-8: bytes that are none are told as such",
         from_card("BEGIN:VCARD\r\nVERSION:3.0\r\nN:R\xF9\x9Ei\xE8ka;Honza;;;\r\nEND:VCARD\r\n"),
         {{field::jmeno, "Honza"}, {field::prijmeni, "R??i?ka"}},
         {{K::not_utf8, "prijmeni", ""}}},
    });
}

TEST(ForeignKinds, AGivenNameOnlyInTheWholeName) {
    const Fields honza = {{field::jmeno, "Honza"}, {field::prijmeni, "Růžička"}};
    expect_cases({
        {"Thunderbird: First Name empty, the Display Name whole",
         from_csv("First Name,Last Name,Display Name,Primary Email\r\n"
                  ",Růžička,Honza Růžička,honza@a.cz\r\n"),
         {{field::jmeno, "Honza"}, {field::prijmeni, "Růžička"}, {field::email, "honza@a.cz"}},
         {}},
        {"LDIF: cn without givenName",
         from_ldif("dn: cn=Honza Růžička\ncn: Honza Růžička\nsn: Růžička\n"),
         honza,
         {}},
        {"vCard: N with the surname alone, FN whole, surname first",
         from_card("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Růžička;;;;\r\nFN:Růžička Honza\r\n"
                   "END:VCARD\r\n"),
         honza,
         {}},
        {"a whole name of another person gives nothing",
         from_csv("First Name,Last Name,Display Name\r\n,Růžička,Šéf\r\n"),
         {{field::prijmeni, "Růžička"}},
         {}},
    });
}

TEST(ForeignKinds, AnAddressTheFieldWouldCutOrChangeIsNotStored) {
    using K = Misfit::Kind;
    const std::string too_long = "jaroslav.novy-kontakt@mestskyurad-praha.cz";
    const std::string exactly = "jaroslav.novy@mestskyurad.cz12";  // 30 characters: it fits
    expect_cases({
        {"a card changed on the phone",
         from_card(card_start + "EMAIL:" + too_long +
                   "\r\nURL:https://пример.рф/\r\n"
                   "END:VCARD\r\n"),
         jan,
         {{K::not_stored, "email", too_long}, {K::not_stored, "url", "https://пример.рф/"}}},
        {"a second e-mail is no stand-in for the first",
         from_card(card_start + "EMAIL;TYPE=pref:" + too_long +
                   "\r\nEMAIL:jan@a.cz\r\n"
                   "END:VCARD\r\n"),
         jan,
         {{K::another_email, "", "jan@a.cz"}, {K::not_stored, "email", too_long}}},
        {"a whole address of thirty characters",
         from_csv("Jméno,Příjmení,E-mailová adresa\r\nJan,Nový," + exactly + "\r\n"),
         jan_and({{field::email, exactly}}),
         {}},
        {"a name cut is told, with the field and what is kept",
         from_ldif("dn: cn=x\ngivenName: Jan\nsn: Nový-Svobodová-Dlouhá-Příjmení\n"),
         {{field::jmeno, "Jan"}, {field::prijmeni, "Nový-Svobodová-Dlouh"}},
         {{K::cut, "prijmeni", "Nový-Svobodová-Dlouh"}}},
    });
}

// The sync: a card whose e-mail the book cannot store keeps it, whatever the entry holds there.
TEST(ForeignKinds, TheCardKeepsAnAddressTheBookCannotStore) {
    const std::string too_long = "jaroslav.novy-kontakt@mestskyurad-praha.cz";
    const std::string card = card_start + "EMAIL:" + too_long + "\r\nEND:VCARD\r\n";
    ReadCard read;
    std::string why;
    ASSERT_TRUE(read_card(card, platform::system_charsets(), read, why)) << why;
    EXPECT_EQ(stored_text(read.record, field::email), "");
    EXPECT_TRUE(left_out(read.misfits, field::email));
    // The entry kept its own e-mail and took a telephone: the card takes the telephone only.
    Contact entry = contact_with(jan_and({{field::email, "jan@a.cz"}, {field::telefon, "222"}}));
    const std::string merged = merged_card(read, entry, platform::system_charsets());
    EXPECT_EQ(merged, card_start + "EMAIL:" + too_long + "\r\nTEL;TYPE=VOICE:222\r\nEND:VCARD\r\n");
    // The entry's e-mail emptied: still the card's.
    entry.text[field::email].clear();
    EXPECT_EQ(merged_card(read, entry, platform::system_charsets()), merged);
}

// The sync: a card of 2.1 in windows-1250 merged with an entry is written in UTF-8, which its
// line says, its other parts kept as they read.
TEST(ForeignKinds, A21CardInWindows1250MergedSaysItsCharacterSet) {
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN:R\xF9\x9Ei\xE8ka;Honza\r\nEND:VCARD\r\n";
    ReadCard read;
    std::string why;
    ASSERT_TRUE(read_card(card, platform::system_charsets(), read, why)) << why;
    Contact entry = read.contact;
    entry.text[field::jmeno] = "Jan";
    const std::string merged = merged_card(read, entry, platform::system_charsets());
    EXPECT_EQ(merged,
              "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:Růžička;Jan;;;\r\n"
              "FN:Jan Růžička\r\nEND:VCARD\r\n");
    ReadCard back;
    ASSERT_TRUE(read_card(merged, platform::system_charsets(), back, why)) << why;
    EXPECT_EQ(back.contact.text, entry.text);
}

// The sync: a given name the entry took from FN goes into N when the card's name changes, so
// that the card, whose FN is then made of N, keeps it.
TEST(ForeignKinds, AGivenNameFromFnStaysOnTheCard) {
    const std::string card =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Růžička;;;;\r\nFN:Honza Růžička\r\nEND:VCARD\r\n";
    ReadCard read;
    std::string why;
    ASSERT_TRUE(read_card(card, platform::system_charsets(), read, why)) << why;
    Contact entry = contact_of(read.record);
    ASSERT_EQ(entry.text[field::jmeno], "Honza");
    entry.text[field::prijmeni] = "Růžičková";
    const std::string merged = merged_card(read, entry, platform::system_charsets());
    EXPECT_EQ(merged,
              "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Růžičková;Honza;;;\r\n"
              "FN:Honza Růžičková\r\nEND:VCARD\r\n");
    ReadCard back;
    ASSERT_TRUE(read_card(merged, platform::system_charsets(), back, why)) << why;
    EXPECT_EQ(back.contact.text, entry.text);
}

}  // namespace
