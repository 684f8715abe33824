// What does not fit into the book, said in Czech: the one place where the formats' misfits
// become the sentences a user reads.
#include "adresar-tool/text/misfits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/misfit_print.h"

namespace {

using Kind = Misfit::Kind;

TEST(MisfitLines, EachKindInCzech) {
    struct Case {
        Misfits misfits;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {{{Kind::another_email, "", "jan@b.cz"}},
         {"další e-mail vynechán (adresář má pro e-mail jedno pole): jan@b.cz"}},
        {{{Kind::another_url, "", "https://b.cz"}}, {"další URL vynecháno: https://b.cz"}},
        {{{Kind::another_telephone, "", "222"}, {Kind::fax, "", "555"}, {Kind::pager, "", "6"}},
         {"další telefon vynechán (adresář má pole Telefon a Mobil): 222",
          "fax vynechán (adresář nemá pole pro fax): 555",
          "pager vynechán (adresář nemá pole pro pager): 6"}},
        // The parts of an address left out on one line, in the order told.
        {{{Kind::address_part, "po_box", "12"},
          {Kind::address_part, "extended", "2. patro"},
          {Kind::address_part, "city", "Praha"},
          {Kind::address_part, "region", "Střední Čechy"},
          {Kind::address_part, "country", "Česko"},
          {Kind::another_address, "", "Pracovní 5, Brno"},
          {Kind::another_address, "", ""}},
         {"z adresy vynecháno (adresář má jen ulici, číslo a PSČ): P.O. box 12, doplněk adresy "
          "2. patro, obec Praha, kraj Střední Čechy, země Česko",
          "další adresa vynechána: Pracovní 5, Brno", "další adresa vynechána"}},
        {{{Kind::line_breaks, "", ""},
          {Kind::not_kept, "ORG", ""},
          {Kind::not_kept, "NOTE", ""},
          {Kind::by_reference, "jpegphoto", ""},
          {Kind::unknown_charset, "N", "x-mac"}},
         {"konce řádků a tabulátory nahrazeny mezerami", "vynecháno, adresář to nemá: ORG, NOTE",
          "jpegphoto: hodnota odkazem (URL) vynechána, soubory se nenačítají",
          "N: neznámá znaková sada x-mac, čteno jako UTF-8"}},
        // What became of one field's text on its line; another field's on the next.
        {{{Kind::control_characters, "prijmeni", ""},
          {Kind::missing_characters, "prijmeni", "€"},
          {Kind::not_utf8, "prijmeni", ""},
          {Kind::cut, "prijmeni", "Žluťoučký koníček úp"},
          {Kind::cut, "jmeno", "Bohuslava Přemyslovn"}},
         {"Prijmeni: řídicí znaky nahrazeny „?“; znaky, které kódová stránka 852 nemá, nahrazeny "
          "„?“: €; bajty, které nejsou UTF-8, nahrazeny „?“; zkráceno na 20 znaků: Žluťoučký "
          "koníček úp",
          "Jmeno: zkráceno na 20 znaků: Bohuslava Přemyslovn"}},
        // A text or a name from a file sends the terminal no command.
        {{{Kind::another_email, "", "a\x1b[31mb"}, {Kind::not_kept, "X\x07Y", ""}},
         {"další e-mail vynechán (adresář má pro e-mail jedno pole): a?[31mb",
          "vynecháno, adresář to nemá: X?Y"}},
        // A number of no field's kind, a character set guessed, a group, an address not stored
        // (too long, or with a character the field would change), each with what it is.
        {{{Kind::other_number, "TTY/TDD Phone", "333"},
          {Kind::guessed_charset, "N", "windows-1250"},
          {Kind::group, "KIND:group", "Rodina"},
          {Kind::group, "objectClass: groupOfNames", ""},
          {Kind::not_stored, "email", "jaroslav.novy-kontakt@mestskyurad-praha.cz"},
          {Kind::not_stored, "url", "https://пример.рф/"}},
         {"číslo druhu TTY/TDD Phone vynecháno (adresář pro ně nemá pole): 333",
          "text není UTF-8, čten jako windows-1250",
          "„Rodina“: skupina kontaktů nebo seznam adres (KIND:group), ne osoba, přeskočeno",
          "skupina kontaktů nebo seznam adres (objectClass: groupOfNames), ne osoba, přeskočeno",
          "E-mail: adresa „jaroslav.novy-kontakt@mestskyurad-praha.cz“ vynechána: má 42 znaků, "
          "pole pojme nejvýš 30, a zkrácená adresa by byla chybná",
          "URL: adresa „https://пример.рф/“ vynechána: obsahuje znaky, které kódová stránka 852 "
          "nemá (примеф), a pozměněná adresa by byla chybná"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(misfit_lines(c.misfits), c.lines);
    }
}

TEST(MisfitLines, RefusalsOfAGivenText) {
    const Misfits refusals = {{Kind::control_characters, "email", ""},
                              {Kind::not_utf8, "email", ""},
                              {Kind::missing_characters, "adresa", "€"},
                              {Kind::too_long, "jmeno", std::string(21, 'r') + "\x1b"}};
    EXPECT_EQ(refusal_lines(refusals),
              (std::vector<std::string>{
                  "E-mail: obsahuje řídicí znaky (konec řádku, tabulátor a podobně)",
                  "E-mail: obsahuje bajty, které nejsou znaky UTF-8",
                  "Adresa: znaky, které kódová stránka 852 adresáře nemá: €",
                  "Jmeno: „" + std::string(21, 'r') + "?“ má 22 znaků, pole pojme nejvýš 20"}));
    // Counted as the field counts them, a letter a character.
    EXPECT_EQ(refusal_lines({{Kind::too_long, "jmeno", "ř" + std::string(20, 'x')}}),
              std::vector<std::string>{"Jmeno: „ř" + std::string(20, 'x') +
                                       "“ má 21 znaků, pole pojme nejvýš 20"});
}

}  // namespace
