// Czech number agreement in every message of the tool that takes a count: the noun, the verb
// before it and the case the sentence needs, for 1, for 2 to 4, and for 0 and 5 on (21 and 22
// too). The messages were found with grep -rn "counted\|counts::\|to_string" adresar-tool/;
// numbers that name a thing (položka 5, změna 3, řádek 2, file:line, místo 4) agree with nothing
// and are left out.
#include "adresar-tool/text/counts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "adresar-tool/text/book_errors.h"

namespace {

// Checks Czech number agreement in the tool's counted messages. Each Message pairs a function that
// builds the text for a count with its three expected forms, one, few and many. The first test
// runs every message at each count in tried and compares it with the form marked there, after
// putting the number in place of '#'. Errors from the book layer are built through
// BookError::about and book_error_text, with fixed paths and fixed second numbers. The counts::
// functions are used directly as the text builders.
enum Form { one, few, many };

// Each message at these counts, and the form it must take there.
constexpr std::pair<long, Form> tried[] = {{0, many}, {1, one},   {2, few},   {4, few},
                                           {5, many}, {21, many}, {22, many}, {25, many}};

struct Message {
    const char* where;  // the message, as the tool says it
    // Builds the message's text at a given count.
    std::function<std::string(long)> text;
    const char* forms[3];  // for one, few, many; "#" stands for the number
};

// Replaces only the first '#'. A form without one comes back unchanged, as "první položku" does at
// 1.
std::string with_number(std::string form, long n) {
    const std::size_t at = form.find('#');
    return at == std::string::npos ? form : form.replace(at, 1, std::to_string(n));
}

// Passes the kind, the path, the count and a second number (a limit or a total the message names)
// to BookError::about, then formats the error as the tool would print it.
std::string book_error(BookError::Kind kind, const char* path, long n, long wanted) {
    return book_error_text(BookError::about(kind, path, n, wanted));
}

using Kind = BookError::Kind;

// Where Czech keeps one word for several counts, the forms repeat it, as "beze změny" does for all
// three forms and "další" for one and few.
const Message messages[] = {
    // The book layer's errors, whole.
    {"adresář je plný",
     [](long n) { return book_error(Kind::full, "adresar.dat", n, 0); },
     {"adresář adresar.dat je plný (# položka), položka nebyla uložena",
      "adresář adresar.dat je plný (# položky), položka nebyla uložena",
      "adresář adresar.dat je plný (# položek), položka nebyla uložena"}},
    {"adresář by měl víc míst, než umí (a import, který by jich přidal moc)",
     [](long n) { return book_error(Kind::too_many, "adresar.dat", n, 32767); },
     {"adresář by měl # místo, víc než 32767 (tolik jich adresář umí adresovat)",
      "adresář by měl # místa, víc než 32767 (tolik jich adresář umí adresovat)",
      "adresář by měl # míst, víc než 32767 (tolik jich adresář umí adresovat)"}},
    {"záloha se při kopii zkrátila",
     [](long n) { return book_error(Kind::copy_shrank, "adresar.bak", n, 30); },
     {"nelze číst adresar.bak: soubor se mezitím zkrátil (# záznam z 30)",
      "nelze číst adresar.bak: soubor se mezitím zkrátil (# záznamy z 30)",
      "nelze číst adresar.bak: soubor se mezitím zkrátil (# záznamů z 30)"}},
    {"záloha má jinou velikost",
     [](long n) { return book_error(Kind::backup_size, "adresar.bak", n, 9690); },
     {"nelze zapsat adresar.bak: zapsán # bajt místo 9690",
      "nelze zapsat adresar.bak: zapsány # bajty místo 9690",
      "nelze zapsat adresar.bak: zapsáno # bajtů místo 9690"}},
    {"dočasný soubor nedostal všechno",
     [](long n) { return book_error(Kind::temporary_short, "adresar.dat.tmp", n, 30); },
     {"nelze zapsat adresar.dat.tmp: zapsán # záznam z 30",
      "nelze zapsat adresar.dat.tmp: zapsány # záznamy z 30",
      "nelze zapsat adresar.dat.tmp: zapsáno # záznamů z 30"}},

    // import
    {"import --dry-run: Zkouška nanečisto, nic nezměněno: ...",
     counts::would_be_added,
     {"přibyla by # položka", "přibyly by # položky", "přibylo by # položek"}},
    {"import: Importováno: ...", counts::entries, {"# položka", "# položky", "# položek"}},
    {"import: ...; N přeskočeno, už v adresáři",
     counts::skipped,
     {"# přeskočena", "# přeskočeny", "# přeskočeno"}},
    {"import: ...; N skupin kontaktů přeskočeno",
     counts::groups_skipped,
     {"# skupina kontaktů přeskočena", "# skupiny kontaktů přeskočeny",
      "# skupin kontaktů přeskočeno"}},
    {"import: ...; N prázdných záznamů",
     counts::empty_records,
     {"# prázdný záznam", "# prázdné záznamy", "# prázdných záznamů"}},

    // export
    {"export --output: zapsáno N položek do SOUBOR",
     counts::entries_written,
     {"zapsána # položka", "zapsány # položky", "zapsáno # položek"}},
    {"export --vdir, sync: složka ...: N karet zapsáno",
     counts::cards_written,
     {"# karta zapsána", "# karty zapsány", "# karet zapsáno"}},
    {"export --vdir, sync: ..., N beze změny",
     counts::unchanged,
     {"# beze změny", "# beze změny", "# beze změny"}},
    {"export --vdir, sync: ..., N odstraněno",
     counts::removed,
     {"# odstraněna", "# odstraněny", "# odstraněno"}},

    // sync
    {"sync: adresář: N položek přidáno",
     counts::entries_added,
     {"# položka přidána", "# položky přidány", "# položek přidáno"}},
    {"sync: adresář: ..., N změněno", counts::changed, {"# změněna", "# změněny", "# změněno"}},
    {"sync: adresář: ..., N vymazáno", counts::deleted, {"# vymazána", "# vymazány", "# vymazáno"}},
    {"sync odmítnut: ve složce chybí N karet; check: (N karet při poslední synchronizaci)",
     counts::cards,
     {"# karta", "# karty", "# karet"}},
    {"sync odmítnut: spárovala N karet, odstranil by N karet",
     counts::cards_object,
     {"# kartu", "# karty", "# karet"}},
    {"sync odmítnut: v adresáři chybí N položek",
     counts::entries,
     {"# položka", "# položky", "# položek"}},
    {"sync odmítnut: spárovala, vymazal by N položek; edit, delete: (má N položek)",
     counts::entries_object,
     {"# položku", "# položky", "# položek"}},

    // check
    {"check: velikost N bajtů ..., (N bajtů na konci adresář nečte)",
     counts::bytes,
     {"# bajt", "# bajty", "# bajtů"}},
    {"check: N míst, víc než 32767", counts::slots, {"# místo", "# místa", "# míst"}},
    {"check: adresář ukáže jen prvních N položek",
     counts::first_entries,
     {"první položku", "první # položky", "prvních # položek"}},
    {"check: adresar.bak: N záznamů, adresar.dat M",
     counts::records,
     {"# záznam", "# záznamy", "# záznamů"}},

    // What does not fit, and the help of the field options
    {"zkráceno na N znaků; „...“ má N znaků; Pole ... (nejvýš N znaků)",
     counts::characters,
     {"# znak", "# znaky", "# znaků"}},

    // history
    {"history: +1 −0 ~0  Jan, Petr, Jana a N dalších",
     counts::others,
     {"# další", "# další", "# dalších"}},
};

TEST(CzechCounts, EveryMessageAgreesWithItsNumber) {
    for (const Message& m : messages) {
        for (const auto& [n, form] : tried) {
            // The form is chosen by the tried table: cards_object is expected as "2 karty" at 2
            // but "21 karet" at 21 and "22 karet" at 22.
            EXPECT_EQ(m.text(n), with_number(m.forms[form], n)) << m.where << ", at " << n;
        }
    }
}

// A full book, at the count it has then.
TEST(CzechCounts, AFullBookAtItsCount) {
    // 32766 falls in the many form, so the full-book error says "položek" at that count.
    EXPECT_EQ(book_error(Kind::full, "adresar.dat", 32766, 0),
              "adresář adresar.dat je plný (32766 položek), položka nebyla uložena");
}

}  // namespace
