// Outlook's CSV in the languages of its installations: the same contact exported by Outlook in
// Czech, German, Spanish, French, Polish and Slovak comes into the same entry; every column
// Outlook writes in those languages is known; a row Outlook cut short is read.
#include "formats/csv/outlook_columns.h"

#include <gtest/gtest.h>

#include <map>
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
};

Read read_contacts(const std::string& text) {
    Read r;
    CsvContactReader reader([&](const std::vector<std::string>& unknown) { r.unknown = unknown; },
                            [&](const Contact& c, std::size_t, Misfits& m) {
                                r.contacts.push_back(c);
                                r.misfits.push_back(m);
                                return true;
                            });
    if (reader.feed(text)) {
        reader.finish();
    }
    r.error = reader.error();
    return r;
}

std::string quoted_row(const std::vector<std::string>& fields) {
    std::string row;
    for (const std::string& f : fields) {
        row += (row.empty() ? "\"" : ",\"") + f + "\"";
    }
    return row + "\r\n";
}

// One contact's columns, as each language's Outlook names them: title, first name, last name,
// e-mail, second e-mail, mobile, home telephone, business fax, pager, home street, home city,
// home postal code, company, web page, e-mail type.
struct Language {
    const char* language;
    std::vector<std::string> header;
};

const std::vector<std::string> row = {"Ing.",
                                      "Jan",
                                      "Novák",
                                      "jan@novak.de",
                                      "jan@firma.de",
                                      "+49 170 1234567",
                                      "+49 30 1234567",
                                      "+49 30 7654321",
                                      "+49 30 111",
                                      "Hauptstraße 5",
                                      "Berlin",
                                      "10115",
                                      "Firma GmbH",
                                      "www.novak.de",
                                      "SMTP"};

TEST(OutlookColumns, OneContactFromOutlookInEachLanguage) {
    const std::vector<Language> languages = {
        {"cs",
         {"Titul", "Jméno", "Příjmení", "E-mailová adresa", "E-mailová adresa 2", "Mobilní telefon",
          "Telefon domů", "Fax (zam.)", "Operátor", "Ulice (dom.)", "Město (dom.)", "PSČ (dom.)",
          "Společnost", "Webová stránka", "Typ e-mailu"}},
        {"de",
         {"Anrede", "Vorname", "Nachname", "E-Mail-Adresse", "E-Mail 2: Adresse", "Mobiltelefon",
          "Telefon privat", "Fax geschäftlich", "Pager", "Straße privat", "Ort privat",
          "Postleitzahl privat", "Firma", "Webseite", "E-Mail-Typ"}},
        {"es",
         {"Title", "Nombre", "Apellidos", "E-mail Address", "Dirección de correo electrónico 2",
          "Mobile Phone", "Particular", "Business Fax", "Pager", "Home Street", "Home City",
          "Home Postal Code", "Organización", "Página web", "E-mail Type"}},
        // French Outlook writes no column of a title before the name.
        {"fr",
         {"", "Prénom", "Nom", "Adresse de messagerie", "Adresse de messagerie 2", "Tél. mobile",
          "Téléphone (domicile)", "Télécopie (bureau)", "Récepteur de radiomessagerie",
          "Rue (domicile)", "Ville (domicile)", "Code postal (domicile)", "Société", "Page Web",
          "Type de messagerie"}},
        {"pl",
         {"Tytuł", "Imię", "Nazwisko", "Adres e-mail", "Adres e-mail 2", "Telefon komórkowy",
          "Telefon domowy", "Faks służbowy", "Pager", "Adres domowy - ulica",
          "Adres domowy - miejscowość", "Adres domowy - kod pocztowy", "Firma", "Strona sieci Web",
          "Typ poczty e-mail"}},
        {"sk",
         {"Titul", "Krstné meno", "Priezvisko", "E-mailová adresa", "E-mailová adresa 2",
          "Mobilný telefón", "Telefón domov", "Fax do práce", "Operátor", "Ulica (domov)",
          "Mesto (domov)", "PSČ (domov)", "Spoločnosť", "Webová stránka", "Typ e-mailu"}},
    };
    for (const Language& l : languages) {
        std::vector<std::string> header;
        std::vector<std::string> values;
        for (std::size_t i = 0; i < l.header.size(); ++i) {
            if (!l.header[i].empty()) {
                header.push_back(l.header[i]);
                values.push_back(row[i]);
            }
        }
        const Read r = read_contacts(quoted_row(header) + quoted_row(values));
        ASSERT_EQ(r.error, "") << l.language;
        ASSERT_EQ(r.contacts.size(), 1u) << l.language;
        const Contact& c = r.contacts[0];
        const bool titled = !l.header[0].empty();
        EXPECT_EQ(c.text[field::titul], titled ? "Ing." : "") << l.language;
        EXPECT_EQ(c.text[field::jmeno], "Jan") << l.language;
        EXPECT_EQ(c.text[field::prijmeni], "Novák") << l.language;
        EXPECT_EQ(c.text[field::email], "jan@novak.de") << l.language;
        // A foreign mobile number is a mobile by its column, whatever the column's words.
        EXPECT_EQ(c.text[field::mobil], "+49 170 1234567") << l.language;
        EXPECT_EQ(c.text[field::telefon], "+49 30 1234567") << l.language;
        EXPECT_EQ(c.text[field::adresa], "Hauptstraße") << l.language;
        EXPECT_EQ(c.text[field::cp], "5") << l.language;
        EXPECT_EQ(c.text[field::psc], "10115") << l.language;
        EXPECT_EQ(c.text[field::url], "www.novak.de") << l.language;
        const std::string company = l.header[12];
        EXPECT_EQ(r.misfits[0], (Misfits{{Misfit::Kind::another_email, "", "jan@firma.de"},
                                         {Misfit::Kind::fax, "", "+49 30 7654321"},
                                         {Misfit::Kind::pager, "", "+49 30 111"},
                                         {Misfit::Kind::address_part, "city", "Berlin"},
                                         {Misfit::Kind::not_kept, company, ""}}))
            << l.language;
        EXPECT_EQ(r.unknown, std::vector<std::string>{}) << l.language;
    }
}

TEST(OutlookColumns, EveryColumnOfEveryLanguageIsKnownAndMeansOneThing) {
    std::map<std::string, std::vector<std::string>> header_of;
    std::map<std::string, OutlookField> field_of;
    for (const OutlookColumn& c : outlook_columns) {
        header_of[std::string(c.language)].push_back(std::string(c.name));
        // The same name, as it is looked up, in two languages: the same field.
        const auto [it, added] = field_of.emplace(csv_column_key(c.name), c.field);
        EXPECT_TRUE(added || it->second == c.field) << c.language << ": " << c.name;
    }
    EXPECT_EQ(header_of.size(), 6u);
    for (const auto& [language, header] : header_of) {
        const Read r = read_contacts(quoted_row(header));
        EXPECT_EQ(r.error, "") << language;
        EXPECT_EQ(r.unknown, std::vector<std::string>{}) << language;
    }
}

TEST(OutlookColumns, ARowCutShortHasItsLastFieldsEmpty) {
    // Outlook leaves the empty fields at the end of a row off.
    const Read r = read_contacts(
        "Jméno,Příjmení,E-mailová adresa,Mobilní telefon,Poznámky,Kategorie\r\n"
        "Jan,Novák,jan@novak.cz\r\n"
        "Eva,Nová,eva@nova.cz,603 111 222,,\r\n");
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.contacts.size(), 2u);
    EXPECT_EQ(r.contacts[0].text[field::email], "jan@novak.cz");
    EXPECT_EQ(r.contacts[0].text[field::mobil], "");
    EXPECT_EQ(r.contacts[1].text[field::mobil], "603 111 222");
    EXPECT_EQ(r.misfits[0], Misfits{});
}

}  // namespace
