// The mapping rules every format shares: the street with its house number, the Czech postcode,
// the kind and the place of each telephone number, and the name from a format's parts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/entry/address.h"
#include "formats/entry/person_name.h"
#include "formats/entry/telephone.h"
#include "tests/unit/misfit_print.h"

namespace {

TEST(Street, HouseNumberSplitOffWhereItFits) {
    struct Case {
        std::string street, adresa, cp;
    };
    const std::vector<Case> cases = {
        {"Dlouhá 12", "Dlouhá", "12"},
        {"Na Příkopě 1234a", "Na Příkopě", "1234a"},
        {"Třída28", "Třída28", ""},      // no word of its own
        {"5", "5", ""},                  // nothing before it
        {"Dlouhá  12", "Dlouhá", "12"},  // a double space
        {"Náměstí Míru", "Náměstí Míru", ""},
        // Longer than CP. takes: kept with the street, which it fits, rather than cut.
        {"Dlouhá 1234/12a", "Dlouhá 1234/12a", ""},
        // Neither fits: split, and the number is cut to its field when the record is made.
        {"Třída Kapitána Jaroše Dlouhého 1234/12a", "Třída Kapitána Jaroše Dlouhého", "1234/12a"},
    };
    for (const Case& c : cases) {
        std::string adresa;
        std::string cp;
        split_street(c.street, adresa, cp);
        EXPECT_EQ(adresa, c.adresa) << c.street;
        EXPECT_EQ(cp, c.cp) << c.street;
    }
    // In code page 852 a letter is one byte: 30 letters fit, as they fit the field.
    std::string_view a;
    std::string_view c;
    const std::string fits = std::string(23, '\xA7') + " 123456";  // 30 letters in all
    const std::string longer = std::string(24, '\xA7') + " 123456";
    split_street_view(fits, a, c, false);
    EXPECT_EQ(c, "");
    split_street_view(longer, a, c, false);
    EXPECT_EQ(c, "123456");
}

TEST(Postcode, CzechPostcodesAsTheFieldHoldsThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"110 00", "11000"},
        {"11000", "11000"},
        {"CZ-602 00", "60200"},
        {"cz 60200", "60200"},
        {"110\xC2\xA0"
         "00",
         "11000"},
        {"SW1A 1AA", "SW1A 1AA"},
        {"1100", "1100"},
        {"110 000", "110 000"},
        {"", ""},
    };
    for (const auto& [text, psc] : cases) {
        EXPECT_EQ(czech_postcode(text), psc) << text;
    }
}

TEST(Address, FirstAddressPlacedTheRestTold) {
    PostalAddress home;
    home.street = "Dlouhá 12";
    home.city = "Praha";
    home.postcode = "110 00";
    home.country = "Česko";
    PostalAddress work;
    work.street = "Pracovní 5";
    work.postcode = "60200";
    Contact c;
    Misfits misfits;
    EXPECT_EQ(place_addresses({PostalAddress{}, home, work}, c, misfits), 1);
    EXPECT_EQ(c.text[field::adresa], "Dlouhá");
    EXPECT_EQ(c.text[field::cp], "12");
    EXPECT_EQ(c.text[field::psc], "11000");
    EXPECT_EQ(misfits, (Misfits{{Misfit::Kind::address_part, "city", "Praha"},
                                {Misfit::Kind::address_part, "country", "Česko"},
                                {Misfit::Kind::another_address, "", "Pracovní 5, 60200"}}));
}

TEST(Telephone, KindsByLabelAndByCzechNumber) {
    struct Case {
        std::string label, number;
        PhoneKind kind;
    };
    const std::vector<Case> cases = {
        {"Mobile", "1", PhoneKind::mobile},
        {"Mobilní telefon", "1", PhoneKind::mobile},
        {"cell", "1", PhoneKind::mobile},
        {"Work Fax", "1", PhoneKind::fax},
        {"Pager Number", "1", PhoneKind::pager},
        {"Home", "777 888 999", PhoneKind::voice},
        {"Business Phone", "603111222", PhoneKind::voice},
        {"Other", "+420 777 888 999", PhoneKind::mobile},
        {"", "00420 603-111-222", PhoneKind::mobile},
        {"", "+420 222 333 444", PhoneKind::voice},
        {"", "609 1", PhoneKind::voice},                          // too short
        {"Primary Phone", "+421 903 111 222", PhoneKind::voice},  // not a Czech number
    };
    for (const Case& c : cases) {
        EXPECT_EQ(phone_kind(c.label, c.number), c.kind) << c.label << " " << c.number;
    }
}

TEST(Telephone, TheFieldsTakeTheFirstOfEachKind) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, PhoneKind>> numbers;
        std::string telefon, mobil;
        Misfits misfits;
    };
    const auto more = [](std::string number) {
        return Misfit{Misfit::Kind::another_telephone, "", std::move(number)};
    };
    const std::vector<Case> cases = {
        {"one of each", {{"1", PhoneKind::voice}, {"2", PhoneKind::mobile}}, "1", "2", {}},
        {"two mobiles: the second in Telefon",
         {{"1", PhoneKind::mobile}, {"2", PhoneKind::mobile}},
         "2",
         "1",
         {}},
        {"more than there is room for, a fax and a pager",
         {{"1", PhoneKind::voice},
          {"2", PhoneKind::fax},
          {"3", PhoneKind::voice},
          {"4", PhoneKind::mobile},
          {"5", PhoneKind::pager},
          {"6", PhoneKind::mobile}},
         "1",
         "4",
         {more("6"), more("3"), {Misfit::Kind::fax, "", "2"}, {Misfit::Kind::pager, "", "5"}}},
    };
    for (const Case& c : cases) {
        Telephones t;
        for (const auto& [number, kind] : c.numbers) {
            t.add(number, kind);
        }
        Contact contact;
        Misfits misfits;
        t.place(contact, misfits);
        EXPECT_EQ(contact.text[field::telefon], c.telefon) << c.what;
        EXPECT_EQ(contact.text[field::mobil], c.mobil) << c.what;
        EXPECT_EQ(misfits, c.misfits) << c.what;
    }
}

TEST(PersonName, PartsOrTheWholeName) {
    struct Case {
        std::string given, surname, titles, whole;
        std::string titul, jmeno, prijmeni;
    };
    const std::vector<Case> cases = {
        {"Jan", "Novák", "", "", "", "Jan", "Novák"},
        {"", "", "", "Ing. Jan Novák", "Ing.", "Jan", "Novák"},
        {"", "", "Mgr.", "Jana Nováková, Ph.D.", "Mgr. Ph.D.", "Jana", "Nováková"},
        // The whole name beside the parts gives its titles when it names the same person.
        {"Jan", "Novák", "", "Ing. Jan Novák", "Ing.", "Jan", "Novák"},
        {"Jan", "Novák", "", "Honza Novák", "", "Jan", "Novák"},
        // It gives the parts left empty where it agrees with the others, in either order.
        {"", "Novák", "", "Ing. Jan Novák", "Ing.", "Jan", "Novák"},
        {"", "Růžička", "", "Honza Růžička", "", "Honza", "Růžička"},
        {"", "Růžička", "", "Růžička Honza", "", "Honza", "Růžička"},
        {"Jan", "", "", "Jan Novák", "", "Jan", "Novák"},
        {"", "Růžička", "", "Petr Novák", "", "", "Růžička"},  // another person's name
        {"", "Růžička", "", "Honza", "", "", "Růžička"},
        // The parts' own titles, known as titles or not, are no given name.
        {"", "Novák", "a", "a Novák", "a", "", "Novák"},
        {"", "Novák", "Bc.", "Bc. Jan Novák", "Bc.", "Jan", "Novák"},
    };
    for (const Case& c : cases) {
        Contact contact;
        place_person_name(contact, c.given, c.surname, c.titles, c.whole);
        EXPECT_EQ(contact.text[field::titul], c.titul) << c.whole;
        EXPECT_EQ(contact.text[field::jmeno], c.jmeno) << c.whole;
        EXPECT_EQ(contact.text[field::prijmeni], c.prijmeni) << c.whole;
    }
}

}  // namespace
