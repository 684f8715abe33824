// CSV files of other programs placed in the book's fields by their headers' column names, and
// the reading of a whole CSV text into contacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/csv/columns.h"
#include "tests/unit/misfit_print.h"

namespace {

struct Read {
    std::vector<Contact> contacts;
    std::vector<Misfits> misfits;
    std::vector<std::string> unknown;
    std::string error;
    std::size_t error_line = 0;
};

Read read_contacts(const std::string& text, char separator = ',', std::size_t piece = 0) {
    Read r;
    CsvContactReader reader([&](const std::vector<std::string>& unknown) { r.unknown = unknown; },
                            [&](const Contact& c, std::size_t, Misfits& m) {
                                r.contacts.push_back(c);
                                r.misfits.push_back(m);
                                return true;
                            },
                            separator);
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

using Fields = std::vector<std::pair<std::size_t, std::string>>;

TEST(CsvColumns, HeadersOfOtherPrograms) {
    struct Case {
        const char* what;
        std::string csv;
        Fields fields;
        Misfits misfits;
    };
    const std::vector<Case> cases = {
        {"the book's own, with diacritics and in another order",
         "Příjmení,Jméno,PSČ,E-mail\r\nNováková,Jana,110 00,jana@a.cz\r\n",
         {{field::prijmeni, "Nováková"},
          {field::jmeno, "Jana"},
          {field::psc, "11000"},
          {field::email, "jana@a.cz"}},
         {}},
        {"Google CSV: a whole name, typed values, several in one",
         "Name,Given Name,Additional Name,Family Name,Name Prefix,Name Suffix,Nickname,"
         "Group Membership,E-mail 1 - Type,E-mail 1 - Value,Phone 1 - Type,Phone 1 - Value,"
         "Phone 2 - Type,Phone 2 - Value,Address 1 - Type,Address 1 - Formatted,"
         "Address 1 - Street,Address 1 - City,Address 1 - Postal Code,Address 1 - Country,"
         "Website 1 - Type,Website 1 - Value\r\n"
         "Ing. Jan Novák,Jan,,Novák,Ing.,,Honza,* myContacts,* Home,jan@a.cz ::: jan@b.cz,"
         "Mobile,+420 777 111 222,Home,+420 222 111 000,Home,\"Dlouhá 12\nPraha\",Dlouhá 12,"
         "Praha,110 00,CZ,Home Page,https://novak.cz\r\n",
         {{field::titul, "Ing."},
          {field::jmeno, "Jan"},
          {field::prijmeni, "Novák"},
          {field::email, "jan@a.cz"},
          {field::mobil, "+420 777 111 222"},
          {field::telefon, "+420 222 111 000"},
          {field::adresa, "Dlouhá"},
          {field::cp, "12"},
          {field::psc, "11000"},
          {field::url, "https://novak.cz"}},
         {{Misfit::Kind::another_email, "", "jan@b.cz"},
          {Misfit::Kind::address_part, "city", "Praha"},
          {Misfit::Kind::address_part, "country", "CZ"},
          {Misfit::Kind::not_kept, "Nickname", ""}}},
        {"Google's newer header: labels; a Czech mobile number under a label of its own",
         "First Name,Middle Name,Last Name,Labels,E-mail 1 - Label,E-mail 1 - Value,"
         "Phone 1 - Label,Phone 1 - Value,Organization Name\r\n"
         "Jana,Marie,Svobodová,* myContacts,Work,jana@firma.cz,Babička,603 123 456,Firma\r\n",
         {{field::jmeno, "Jana Marie"},
          {field::prijmeni, "Svobodová"},
          {field::email, "jana@firma.cz"},
          {field::mobil, "603 123 456"}},
         {{Misfit::Kind::not_kept, "Organization Name", ""}}},
        {"Outlook: the home address before the business one, its whole address beside it",
         "Title,First Name,Middle Name,Last Name,Suffix,Company,Business Street,Business City,"
         "Business Postal Code,Home Street,Home City,Home Postal Code,Home Address,Business Fax,"
         "Business Phone,Home Phone,Mobile Phone,E-mail Address,E-mail Type,E-mail Display Name,"
         "E-mail 2 Address,Web Page,Sensitivity,Notes\r\n"
         "Mgr.,Petr,,Dvořák,Ph.D.,Firma s.r.o.,Pracovní 5,Brno,602 00,Domácí 7,Praha,110 00,"
         "\"Domácí 7, Praha\",+420 555,+420 545 111 222,+420 222 333 444,+420 603 000 111,"
         "petr@a.cz,SMTP,Petr Dvořák (petr@a.cz),p@b.cz,www.dvorak.cz,Normal,Poznámka\r\n",
         {{field::titul, "Mgr. Ph.D."},
          {field::jmeno, "Petr"},
          {field::prijmeni, "Dvořák"},
          {field::adresa, "Domácí"},
          {field::cp, "7"},
          {field::psc, "11000"},
          {field::email, "petr@a.cz"},
          {field::url, "www.dvorak.cz"},
          {field::telefon, "+420 222 333 444"},
          {field::mobil, "+420 603 000 111"}},
         {{Misfit::Kind::another_email, "", "p@b.cz"},
          {Misfit::Kind::another_telephone, "", "+420 545 111 222"},
          {Misfit::Kind::fax, "", "+420 555"},
          {Misfit::Kind::address_part, "city", "Praha"},
          {Misfit::Kind::another_address, "", "Pracovní 5, Brno, 602 00"},
          {Misfit::Kind::not_kept, "Company", ""},
          {Misfit::Kind::not_kept, "Notes", ""}}},
        {"Thunderbird: a display name with a title, its Home Address the street",
         "First Name,Last Name,Display Name,Nickname,Primary Email,Secondary Email,Work Phone,"
         "Home Phone,Fax Number,Pager Number,Mobile Number,Home Address,Home Address 2,Home City,"
         "Home State,Home ZipCode,Home Country,Web Page 1,Web Page 2,Notes,\r\n"
         "Květa,Říha,Ing. Květa Říha,,kveta@riha.cz,,,+420 222,,,+420 777,Na Příkopě 5,,Praha,,"
         "110 00,,http://riha.cz,,,\r\n",
         {{field::titul, "Ing."},
          {field::jmeno, "Květa"},
          {field::prijmeni, "Říha"},
          {field::email, "kveta@riha.cz"},
          {field::telefon, "+420 222"},
          {field::mobil, "+420 777"},
          {field::adresa, "Na Příkopě"},
          {field::cp, "5"},
          {field::psc, "11000"},
          {field::url, "http://riha.cz"}},
         {{Misfit::Kind::address_part, "city", "Praha"}}},
        {"a whole name alone, split as every whole name",
         "Display Name,Primary Email\r\n\"Nováková, Mgr. Jana\",jana@a.cz\r\n",
         {{field::titul, "Mgr."},
          {field::jmeno, "Jana"},
          {field::prijmeni, "Nováková"},
          {field::email, "jana@a.cz"}},
         {}},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t{0}, std::size_t{3}}) {
            const Read r = read_contacts(c.csv, ',', piece);
            ASSERT_EQ(r.error, "") << c.what;
            ASSERT_EQ(r.contacts.size(), 1u) << c.what;
            Contact expected;
            for (const auto& [i, t] : c.fields) {
                expected.text[i] = t;
            }
            for (std::size_t i = 0; i < field_count; ++i) {
                EXPECT_EQ(r.contacts[0].text[i], expected.text[i])
                    << c.what << ": " << field_label(i);
            }
            EXPECT_EQ(r.misfits[0], c.misfits) << c.what;
            EXPECT_EQ(r.unknown, std::vector<std::string>{}) << c.what;
        }
    }
}

TEST(CsvColumns, SeparatorsUnknownColumnsAndErrors) {
    const Read semicolons = read_contacts(
        "titul;jmeno;prijmeni;Poznámka\r\nIng.;Jan;\"Novák; ml.\";x\r\n\r\n;;Dvořák;\r\n", ';');
    ASSERT_EQ(semicolons.error, "");
    ASSERT_EQ(semicolons.contacts.size(), 2u);  // the empty line is no row
    EXPECT_EQ(semicolons.contacts[0].text[field::prijmeni], "Novák; ml.");
    EXPECT_EQ(semicolons.contacts[1].text[field::prijmeni], "Dvořák");
    EXPECT_EQ(semicolons.unknown, std::vector<std::string>{"Poznámka"});

    EXPECT_EQ(csv_separator_of("a;b;\"c,d,e\"\r\n1,2,3,4"), ';');
    EXPECT_EQ(csv_separator_of("a\tb\tc,d"), '\t');
    EXPECT_EQ(csv_separator_of("jmeno"), ',');

    struct Case {
        std::string csv;
        std::string error;
        std::size_t line;
    };
    const std::vector<Case> cases = {
        {"Poznámka,Firma\r\nx,y\r\n", "záhlaví nemá žádný ze sloupců, které adresář zná", 1},
        {"Company,Notes\r\n", "záhlaví nemá žádný ze sloupců", 1},
        {"jmeno,First Name,JMENO\r\n", "sloupec JMENO je v záhlaví dvakrát", 1},
        {"jmeno,prijmeni\r\na,b\r\nc,d,e\r\n", "řádek má víc polí (3) než záhlaví (2)", 3},
        {"", "prázdný soubor, chybí záhlaví", 1},
        {"jmeno\r\n\"a\r\n", "pole v uvozovkách nemá konec", 2},
    };
    for (const Case& c : cases) {
        const Read r = read_contacts(c.csv);
        EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << c.csv;
        EXPECT_EQ(r.error_line, c.line) << c.csv;
    }
    // The message names the columns it looked for.
    EXPECT_NE(read_contacts("a,b\r\n").error.find("First Name, Last Name, E-mail Address"),
              std::string::npos);
}

}  // namespace
