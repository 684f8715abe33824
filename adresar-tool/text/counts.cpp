#include "adresar-tool/text/counts.h"

#include "adresar-tool/text/say.h"

namespace counts {

std::string entries(long n) {
    return counted(n, "položka", "položky", "položek");
}

std::string cards(long n) {
    return counted(n, "karta", "karty", "karet");
}

std::string records(long n) {
    return counted(n, "záznam", "záznamy", "záznamů");
}

std::string empty_records(long n) {
    return counted(n, "prázdný záznam", "prázdné záznamy", "prázdných záznamů");
}

std::string bytes(long n) {
    return counted(n, "bajt", "bajty", "bajtů");
}

std::string characters(long n) {
    return counted(n, "znak", "znaky", "znaků");
}

std::string slots(long n) {
    return counted(n, "místo", "místa", "míst");
}

std::string others(long n) {
    return counted(n, "další", "další", "dalších");
}

std::string entries_object(long n) {
    return counted(n, "položku", "položky", "položek");
}

std::string cards_object(long n) {
    return counted(n, "kartu", "karty", "karet");
}

std::string first_entries(long n) {
    return n == 1 ? "první položku"
                  : std::string(plural(n, "první", "první", "prvních")) + " " + entries_object(n);
}

std::string would_be_added(long n) {
    return std::string(plural(n, "přibyla by", "přibyly by", "přibylo by")) + " " + entries(n);
}

std::string entries_written(long n) {
    return std::string(plural(n, "zapsána", "zapsány", "zapsáno")) + " " + entries(n);
}

std::string records_written(long n) {
    return std::string(plural(n, "zapsán", "zapsány", "zapsáno")) + " " + records(n);
}

std::string bytes_written(long n) {
    return std::string(plural(n, "zapsán", "zapsány", "zapsáno")) + " " + bytes(n);
}

std::string entries_added(long n) {
    return counted(n, "položka přidána", "položky přidány", "položek přidáno");
}

std::string cards_written(long n) {
    return counted(n, "karta zapsána", "karty zapsány", "karet zapsáno");
}

std::string changed(long n) {
    return counted(n, "změněna", "změněny", "změněno");
}

std::string deleted(long n) {
    return counted(n, "vymazána", "vymazány", "vymazáno");
}

std::string removed(long n) {
    return counted(n, "odstraněna", "odstraněny", "odstraněno");
}

std::string skipped(long n) {
    return counted(n, "přeskočena", "přeskočeny", "přeskočeno");
}

std::string groups_skipped(long n) {
    return counted(n, "skupina kontaktů přeskočena", "skupiny kontaktů přeskočeny",
                   "skupin kontaktů přeskočeno");
}

std::string unchanged(long n) {
    return counted(n, "beze změny", "beze změny", "beze změny");
}

}  // namespace counts
