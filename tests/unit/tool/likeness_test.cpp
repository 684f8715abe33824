// The rule by which two entries are likely one person, and by which they are two: a table of
// pairs of each kind, every rule among them, each pair both ways; the groups it makes; and the
// one telephone normaliser that find, mutt-query and duplicates compare numbers by.
#include "adresar-tool/duplicates/likeness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adresar-tool/duplicates/groups.h"
#include "adresar-tool/entry/merged_entry.h"
#include "formats/entry/telephone.h"

namespace {

struct Person {
    std::string titul, jmeno, prijmeni, email, telefon, mobil, adresa, cp, psc, url;
};

// A contact of a person's texts, each short enough for its field.
Contact contact(const Person& p) {
    Contact c;
    c.text[field::titul] = p.titul;
    c.text[field::jmeno] = p.jmeno;
    c.text[field::prijmeni] = p.prijmeni;
    c.text[field::email] = p.email;
    c.text[field::telefon] = p.telefon;
    c.text[field::mobil] = p.mobil;
    c.text[field::adresa] = p.adresa;
    c.text[field::cp] = p.cp;
    c.text[field::psc] = p.psc;
    c.text[field::url] = p.url;
    return c;
}

PersonKeys keys(const Person& p) {
    return person_keys(contact(p));
}

enum class Verdict {
    one,      // likely one person
    apart,    // two people, never in one group
    unknown,  // not likely one, though nothing says they are two
};

Verdict verdict_of(const Person& a, const Person& b) {
    const Likeness l = likeness(keys(a), keys(b));
    return l.one_person() ? Verdict::one : l.apart() ? Verdict::apart : Verdict::unknown;
}

struct Case {
    const char* rule;
    Person a, b;
    Verdict verdict;
    const char* reasons = "";  // for one person
};

TEST(Likeness, PairsOfOnePersonAndOfTwoEachWay) {
    const Person jan{"", "Jan", "Novák", "jan.novak@firma.cz", "", "", "", "", "", ""};
    const std::vector<Case> cases = {
        // One person.
        {"the same e-mail without case, the name without diacritics",
         jan,
         {"", "Jan", "Novak", "Jan.Novak@Firma.cz", "", "", "", "", "", ""},
         Verdict::one,
         "stejné jméno, stejný e-mail"},
        {"the same e-mail, one without a name",
         jan,
         {"", "", "", "jan.novak@firma.cz", "", "", "", "", "", ""},
         Verdict::one,
         "stejný e-mail"},
        {"the same e-mail, one name part of the other",
         jan,
         {"", "Jan", "", "jan.novak@firma.cz", "", "", "", "", "", ""},
         Verdict::one,
         "stejný e-mail"},
        {"the same e-mail, the telephones differ",
         {"", "Jan", "Novák", "jan@novak.cz", "+420 222 333 444", "", "", "", "", ""},
         {"", "Jan", "Novák", "jan@novak.cz", "", "603 111 222", "", "", "", ""},
         Verdict::one,
         "stejné jméno, stejný e-mail"},
        {"the same telephone by its digits, in the other field, +420 aside",
         {"", "Jan", "Novák", "", "+420 777 111 222", "", "", "", "", ""},
         {"", "Jan", "Novák", "", "", "777111222", "", "", "", ""},
         Verdict::one,
         "stejné jméno, stejný telefon"},
        {"the same telephone, 00420 aside, one without a name",
         {"", "Jan", "Novák", "", "", "777-111-222", "", "", "", ""},
         {"", "", "", "", "00420777111222", "", "", "", "", ""},
         Verdict::one,
         "stejný telefon"},
        {"the same telephone, the e-mails differ",
         {"", "Jan", "Novák", "jan@stary.cz", "777111222", "", "", "", "", ""},
         {"", "Jan", "Novák", "jan@novy.cz", "777111222", "", "", "", "", ""},
         Verdict::one,
         "stejné jméno, stejný telefon"},
        {"the same name, titles aside, given name and surname swapped, nothing differs",
         {"Ing.", "Jan", "Novák", "jan.novak@firma.cz", "", "", "", "", "", ""},
         {"", "Novák", "Jan", "", "+420 603 000 111", "", "", "", "", ""},
         Verdict::one,
         "stejné jméno, nic jiného se neliší"},
        {"the same name, a title in the name's field, case and diacritics aside",
         {"", "Ing. Šárka", "Říhová", "", "", "", "", "", "", ""},
         {"Mgr.", "SARKA", "RIHOVA", "", "", "", "", "", "", ""},
         Verdict::one,
         "stejné jméno, nic jiného se neliší"},
        {"the same name and address, the e-mails differ",
         {"", "Petr", "Svoboda", "petr@svoboda.cz", "", "", "Dlouhá 12", "", "11000", ""},
         {"", "Petr", "Svoboda", "petr@firma.cz", "", "", "Dlouha", "12", "", ""},
         Verdict::one,
         "stejné jméno, stejná adresa"},
        {"the same name and web page",
         {"", "Petr", "Svoboda", "petr@svoboda.cz", "", "", "", "", "", "https://svoboda.cz/"},
         {"", "Petr", "Svoboda", "ps@seznam.cz", "", "", "", "", "", "www.svoboda.cz"},
         Verdict::one,
         "stejné jméno, stejný web"},
        {"\"-\" typed for an empty field differs from nothing",
         {"", "Eva", "Malá", "-", "-", "", "-", "-", "-", "-"},
         {"", "Eva", "Malá", "eva@mala.cz", "", "", "", "", "", ""},
         Verdict::one,
         "stejné jméno, nic jiného se neliší"},
        // Two people.
        {"a company e-mail under two names",
         {"", "Petr", "Kos", "info@firma.cz", "", "", "", "", "", ""},
         {"", "Pavel", "Sova", "info@firma.cz", "", "", "", "", "", ""},
         Verdict::apart},
        {"one household: a landline and an address, husband and wife",
         {"", "Jan", "Novák", "", "222 333 444", "", "Dlouhá", "12", "11000", ""},
         {"", "Jana", "Nováková", "", "+420222333444", "", "Dlouhá", "12", "11000", ""},
         Verdict::apart},
        {"the feminine form of a surname is another surname",
         {"", "Jana", "Novák", "jana@novakovi.cz", "", "", "", "", "", ""},
         {"", "Jana", "Nováková", "jana@novakovi.cz", "", "", "", "", "", ""},
         Verdict::apart},
        {"a company address alone",
         {"", "Petr", "Kos", "", "", "", "Průmyslová", "5", "60200", ""},
         {"", "Eva", "Kosová", "", "", "", "Průmyslová", "5", "60200", ""},
         Verdict::apart},
        {"the same name with different e-mails and telephones",
         {"", "Jan", "Novák", "jan@novak.cz", "777111222", "", "", "", "", ""},
         {"", "Jan", "Novák", "novak@jinde.cz", "603222333", "", "", "", "", ""},
         Verdict::apart},
        {"the same name and address with different e-mails and telephones",
         {"", "Jan", "Novák", "jan@novak.cz", "777111222", "", "Dlouhá", "12", "11000", ""},
         {"", "Jan", "Novák", "novak@jinde.cz", "603222333", "", "Dlouhá", "12", "11000", ""},
         Verdict::apart},
        {"father and son: ml. and st. are words of the name",
         {"", "Jan", "Novák ml.", "", "777111222", "", "", "", "", ""},
         {"", "Jan", "Novák st.", "", "777111222", "", "", "", "", ""},
         Verdict::apart},
        {"a household e-mail, the son's name says ml. and the father's no generation",
         {"", "Jan", "Novák", "novakovi@seznam.cz", "", "", "", "", "", ""},
         {"", "Jan", "Novák ml.", "novakovi@seznam.cz", "", "", "", "", "", ""},
         Verdict::apart},
        {"different e-mails and telephones, no names",
         {"", "", "", "a@x.cz", "777111222", "", "", "", "", ""},
         {"", "", "", "b@y.cz", "603222333", "", "", "", "", ""},
         Verdict::apart},
        // Not likely one, and nothing says two.
        {"a household telephone, the one knows only the surname",
         {"", "", "Novák", "", "222333444", "", "", "", "", ""},
         {"", "Jan", "Novák", "", "222333444", "", "", "", "", ""},
         Verdict::unknown},
        {"the same name of one word, nothing else",
         {"", "Jan", "", "", "", "", "", "", "", ""},
         {"", "", "Jan", "", "", "", "", "", "", ""},
         Verdict::unknown},
        {"the same name, the e-mails differ, nothing alike",
         {"", "Jan", "Novák", "jan@a.cz", "", "", "", "", "", ""},
         {"", "Jan", "Novák", "jan@b.cz", "", "", "", "", "", ""},
         Verdict::unknown},
        {"a short number is no telephone to know a person by",
         {"", "", "", "", "112", "", "", "", "", ""},
         {"", "", "", "", "112", "", "", "", "", ""},
         Verdict::unknown},
        {"the same postcode, another street",
         {"", "Petr", "Svoboda", "", "", "", "Dlouhá", "12", "11000", ""},
         {"", "Petr", "Svoboda", "", "", "", "Krátká", "3", "11000", ""},
         Verdict::unknown},
    };
    for (const Case& c : cases) {
        for (const bool swapped : {false, true}) {
            const Person& x = swapped ? c.b : c.a;
            const Person& y = swapped ? c.a : c.b;
            SCOPED_TRACE(std::string(c.rule) + (swapped ? " (B, A)" : " (A, B)"));
            EXPECT_EQ(verdict_of(x, y), c.verdict);
            if (c.verdict == Verdict::one) {
                EXPECT_EQ(likeness_reasons(likeness(keys(x), keys(y))), c.reasons);
            }
        }
    }
}

TEST(Likeness, NamesComparedWithoutCaseDiacriticsAndTitles) {
    EXPECT_EQ(keys({"Ing.", "Jan", "Novák", "", "", "", "", "", "", ""}).name, "jan novak");
    EXPECT_EQ(keys({"", "Novák", "Jan", "", "", "", "", "", "", ""}).name, "jan novak");
    EXPECT_EQ(keys({"", "Ing. Jan", "Novák, Ph.D.", "", "", "", "", "", "", ""}).name, "jan novak");
    EXPECT_EQ(keys({"", "Nováková", "", "", "", "", "", "", "", ""}).name, "novakova");
    EXPECT_EQ(keys({"", "-", "", "", "", "", "", "", "", ""}).name, "");
}

TEST(DuplicateGroups, NeverTwoThatAreApartWhateverLinksThem) {
    // An entry without a name shares the landline of a husband and of his wife: it joins the
    // first, and the wife, who is another person than the husband, stays alone.
    const std::vector<PersonKeys> entries = {
        keys({"", "", "", "", "222 333 444", "", "", "", "", ""}),
        keys({"", "Jan", "Novák", "", "+420 222 333 444", "", "", "", "", ""}),
        keys({"", "Jana", "Nováková", "", "222333444", "", "", "", "", ""}),
        keys({"", "Karel", "Dvořák", "karel@dvorak.cz", "", "", "", "", "", ""}),
        keys({"", "", "", "KAREL@dvorak.cz", "", "603111222", "", "", "", ""}),
        keys({"", "Karel", "Dvorak", "", "", "+420603111222", "", "", "", ""}),
        keys({"", "Eva", "Malá", "eva@mala.cz", "", "", "", "", "", ""}),
    };
    const std::vector<DuplicateGroup> groups = duplicate_groups(entries);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].members, (std::vector<int>{0, 1}));
    // Three of one person, by an e-mail, a mobile and a name: two of the three links join them.
    EXPECT_EQ(groups[1].members, (std::vector<int>{3, 4, 5}));
    ASSERT_EQ(groups[1].links.size(), 2u);
    for (const Link& link : groups[1].links) {
        EXPECT_TRUE(link.likeness.one_person());
    }
    EXPECT_TRUE(duplicate_groups({entries[2], entries[6]}).empty());
}

TEST(Telephone, DigitsComparedWithTheCzechPrefixAside) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"+420 777 111 222", "777111222"},
        {"00420 777 111 222", "777111222"},
        {"420777111222", "777111222"},
        {"777-111-222", "777111222"},
        {"(+420) 777.111.222", "777111222"},
        {"+421 905 111 222", "00421905111222"},
        {"00421905111222", "00421905111222"},
        {"+420", "00420"},
        {"tel. 222 333 444", "222333444"},
        {"-", ""},
        {"420 123", "420123"},  // not the prefix: too few digits after it
    };
    for (const auto& [number, digits] : cases) {
        EXPECT_EQ(telephone_digits(number), digits) << number;
    }
    EXPECT_TRUE(written_as_telephone("+420 (777) 111-222"));
    EXPECT_FALSE(written_as_telephone("777111222a"));
    EXPECT_FALSE(written_as_telephone("- -"));
}

TEST(MergedEntry, EachFieldTheTextBothHaveOrTheOneThere) {
    Contact a = contact({"Ing.", "Jan", "Novák", "jan@a.cz", "-", "", "", "", "", ""});
    Contact b = contact(
        {"", "Jan", "Novák", "jan@b.cz", "222333444", "777111222", "", "", "", "www.novak.cz"});
    const Merging m = merging_of(a, b);
    EXPECT_EQ(m.undecided, (std::vector<std::size_t>{field::email}));
    EXPECT_EQ(m.source[field::titul], FieldSource::a);
    EXPECT_EQ(m.source[field::telefon], FieldSource::b);  // "-" carries nothing
    EXPECT_EQ(m.source[field::mobil], FieldSource::b);
    EXPECT_EQ(m.source[field::url], FieldSource::b);
    // Both ways: the same fields undecided.
    EXPECT_EQ(merging_of(b, a).undecided, m.undecided);
    EXPECT_EQ(merging_of(b, a).source[field::titul], FieldSource::b);
}

}  // namespace
