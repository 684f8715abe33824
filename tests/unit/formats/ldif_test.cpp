// LDIF read from untrusted input, and its records as entries.
#include "formats/ldif/ldif.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/ldif/ldif_map.h"
#include "tests/unit/misfit_print.h"

namespace {

struct Read {
    std::vector<LdifRecord> records;
    std::string error;
    std::size_t error_line = 0;
};

Read read_ldif(const std::string& text, std::size_t piece = 0) {
    Read r;
    LdifReader reader(
        [&](LdifRecord& record) {
            r.records.push_back(record);
            return true;
        },
        wanted_ldif_attribute);
    bool ok = true;
    if (piece == 0) {
        ok = reader.feed(text);
    } else {
        for (std::size_t at = 0; ok && at < text.size(); at += piece) {
            ok = reader.feed(std::string_view(text).substr(at, piece));
        }
    }
    if (ok) {
        reader.finish();
    }
    r.error = reader.error();
    r.error_line = reader.error_line();
    return r;
}

TEST(LdifRead, RulesOfTheFormat) {
    const std::string text =
        "version: 1\r\n"
        "# a comment\r\n"
        " that goes on\r\n"
        "dn: cn=Jan Novák,mail=jan@a.cz\r\n"
        "objectclass: person\r\n"
        "cn:: SmFuIE5vdsOhaw==\r\n"
        "mail: jan@\r\n"
        " a.cz\r\n"
        "CN;lang-cs: Honza\r\n"
        "jpegPhoto:< file:///etc/passwd\r\n"
        "description: x\r\n"
        "\r\n"
        "\r\n"
        "dn: cn=Druhý\n"
        "changetype: add\n"
        "sn: Druhý";
    for (const std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
        const Read r = read_ldif(text, piece);
        ASSERT_EQ(r.error, "") << piece;
        ASSERT_EQ(r.records.size(), 2u);
        const LdifRecord& a = r.records[0];
        EXPECT_EQ(a.dn, "cn=Jan Novák,mail=jan@a.cz");
        EXPECT_EQ(a.line, 4u);
        ASSERT_EQ(a.attributes.size(), 4u);
        EXPECT_EQ(a.attributes[0].name, "objectclass");  // kept: a group is no person
        EXPECT_EQ(a.attributes[0].value, "person");
        EXPECT_EQ(a.attributes[1].name, "cn");
        EXPECT_EQ(a.attributes[1].value, "Jan Novák");
        EXPECT_EQ(a.attributes[2].value, "jan@a.cz");
        EXPECT_EQ(a.attributes[3].name, "cn");  // the option dropped
        EXPECT_EQ(a.dropped, (std::vector<std::string>{"description"}));
        EXPECT_EQ(a.by_url, std::vector<std::string>{"jpegphoto"});
        EXPECT_EQ(r.records[1].attributes[0].value, "Druhý");
    }
}

TEST(LdifRead, WhatIsNoLdifOrHoldsNoEntries) {
    struct Case {
        std::string text;
        std::string error;
        std::size_t line;
    };
    const std::vector<Case> cases = {
        {"cn: Jan\n", "záznam LDIF nezačíná dn:, ale cn:", 1},
        {"version: 2\ndn: x\n", "nepodporovaná verze LDIF „2“", 1},
        {"dn: x\nchangetype: modify\nreplace: mail\n", "záznam změn adresáře (changetype: modify)",
         2},
        {"dn: x\nchangetype: delete\n", "záznam změn adresáře (changetype: delete)", 2},
        {"dn: x\ncn: a\ndn: y\n", "dn: uvnitř záznamu, který začal na řádku 1", 3},
        {"dn: x\njust text\n", "řádek bez dvojtečky, nejde o LDIF", 2},
        {"dn: x\nc n: a\n", "neplatný název atributu „c n“", 2},
        {"dn: x\ncn:: !!!\n", "hodnota atributu cn není platné base64", 2},
        {" folded\n", "pokračovací řádek (začíná mezerou)", 1},
        {std::string("dn: x\ncn: a\0b\n", 13), "binární data (bajt 0), nejde o LDIF", 2},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
            const Read r = read_ldif(c.text, piece);
            EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << c.text;
            EXPECT_EQ(r.error_line, c.line) << c.text;
        }
    }
    // A value of megabytes is kept to its bound.
    const Read big = read_ldif("dn: x\nmail: " + std::string(3 << 20, 'm') + "\n");
    ASSERT_EQ(big.records.size(), 1u);
    EXPECT_EQ(big.records[0].attributes[0].value.size(), LdifReader::value_bound);
    EXPECT_TRUE(big.records[0].attributes[0].cut);
}

Contact mapped(const std::string& text, Misfits& misfits) {
    const Read r = read_ldif(text);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.records.size(), 1u);
    return r.records.empty() ? Contact{} : contact_of_ldif(r.records[0], misfits);
}

TEST(LdifMap, RecordsOfAddressBooks) {
    struct Case {
        const char* what;
        std::string ldif;
        std::vector<std::pair<std::size_t, std::string>> fields;
        Misfits misfits;
    };
    const std::vector<Case> cases = {
        {"as abook writes it: a whole name, its own attribute names",
         "dn: cn=Ing. Jan Dvořák,mail=jan@dvorak.cz\ncn: Ing. Jan Dvořák\nmail: jan@dvorak.cz\n"
         "mail: jan2@dvorak.cz\nstreetaddress: Dlouhá 12\nstreetaddress2: \nlocality: Praha\n"
         "postalcode: 110 00\ncountryname: Česko\nhomephone: +420222333444\n"
         "telephonenumber: +420111\ncellphone: +420777888999\nxmozillanickname: honza\n"
         "homeurl: http://www.dvorak.cz\nobjectclass: top\nobjectclass: person\n",
         {{field::titul, "Ing."},
          {field::jmeno, "Jan"},
          {field::prijmeni, "Dvořák"},
          {field::adresa, "Dlouhá"},
          {field::cp, "12"},
          {field::psc, "11000"},
          {field::email, "jan@dvorak.cz"},
          {field::url, "http://www.dvorak.cz"},
          {field::telefon, "+420222333444"},
          {field::mobil, "+420777888999"}},
         {{Misfit::Kind::another_email, "", "jan2@dvorak.cz"},
          {Misfit::Kind::another_telephone, "", "+420111"},
          {Misfit::Kind::address_part, "city", "Praha"},
          {Misfit::Kind::address_part, "country", "Česko"},
          {Misfit::Kind::not_kept, "xmozillanickname", ""}}},
        {"as Thunderbird writes it: given name and surname, home and work addresses",
         "dn: cn=Květa Říha,mail=kveta@riha.cz\nobjectclass: top\nobjectclass: person\n"
         "objectclass: inetOrgPerson\nobjectclass: mozillaAbPersonAlpha\ngivenName: Květa\n"
         "sn: Říha\ncn: Květa Říha\nmozillaNickname: kv\nmail: kveta@riha.cz\n"
         "mozillaSecondEmail: k@b.cz\nmozillaUseHtmlMail: false\ntelephoneNumber: 545 111 222\n"
         "homePhone: 222 333 444\nfacsimiletelephonenumber: 555\nmobile: 777 888 999\n"
         "mozillaHomeStreet: Na Příkopě 5\nmozillaHomeLocalityName: Praha\n"
         "mozillaHomePostalCode: 11000\nstreet: Pracovní 1\nl: Brno\npostalCode: 60200\n"
         "mozillaHomeUrl: http://riha.cz\nmodifytimestamp: 0\n",
         {{field::jmeno, "Květa"},
          {field::prijmeni, "Říha"},
          {field::adresa, "Na Příkopě"},
          {field::cp, "5"},
          {field::psc, "11000"},
          {field::email, "kveta@riha.cz"},
          {field::url, "http://riha.cz"},
          {field::telefon, "222 333 444"},
          {field::mobil, "777 888 999"}},
         {{Misfit::Kind::another_email, "", "k@b.cz"},
          {Misfit::Kind::another_telephone, "", "545 111 222"},
          {Misfit::Kind::fax, "", "555"},
          {Misfit::Kind::address_part, "city", "Praha"},
          {Misfit::Kind::another_address, "", "Pracovní 1, Brno, 60200"},
          {Misfit::Kind::not_kept, "mozillanickname", ""}}},
        {"a postal address in lines; a labeledURI with its label; a value by URL",
         "dn: cn=A\nsn: A\npostalAddress: Dlouhá 7$110 00 Praha\n"
         "labeledURI: https://a.cz Domovská stránka\njpegPhoto:< file:///tmp/a.jpg\n",
         {{field::prijmeni, "A"},
          {field::adresa, "Dlouhá 7, 110 00 Praha"},
          {field::url, "https://a.cz"}},
         {{Misfit::Kind::by_reference, "jpegphoto", ""}}},
    };
    for (const Case& c : cases) {
        Misfits misfits;
        const Contact got = mapped(c.ldif, misfits);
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

}  // namespace
