#include "adresar-tool/sync/refusal.h"

#include "adresar-tool/text/counts.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"

namespace {

// "1 karta", "3 karty", "5 karet"; object: "1 kartu" (what the sync would delete).
std::string cards(std::size_t count, bool object = false) {
    const auto n = static_cast<long>(count);
    return object ? counts::cards_object(n) : counts::cards(n);
}

std::string entries(std::size_t count, bool object = false) {
    const auto n = static_cast<long>(count);
    return object ? counts::entries_object(n) : counts::entries(n);
}

// What was found of the folder, and what the sync would do for it: two lines.
std::string folder_found(const std::string& folder, const Gone& gone, const Verdict& v,
                         Missing missing) {
    if (missing.folder) {
        std::string text = "složka " + folder + " chybí (minulá synchronizace v ní spárovala " +
                           cards(gone.paired, true) + ");\n  sync by ji vytvořil znovu";
        if (v.entries_deleted > 0) {
            text += " a z adresáře vymazal " + entries(v.entries_deleted, true);
        }
        return text + ".";
    }
    return "ve složce " + folder + " chybí " + cards(gone.cards) +
           " (minulá synchronizace jich spárovala " + std::to_string(gone.paired) +
           ");\n  sync by z adresáře vymazal " + entries(v.entries_deleted, true) + ".";
}

std::string book_found(const Gone& gone, const Verdict& v, Missing missing) {
    std::string text = missing.book
                           ? looked_at(data_file_name) + " chybí (minulá synchronizace spárovala " +
                                 entries(gone.paired, true) + ")"
                           : "v adresáři chybí " + entries(gone.entries) +
                                 " (minulá synchronizace jich spárovala " +
                                 std::to_string(gone.paired) + ")";
    if (v.cards_removed > 0) {
        text += ";\n  sync by ze složky odstranil " + cards(v.cards_removed, true);
    }
    return text + ".";
}

}  // namespace

void tell_refusal(const std::string& folder, const Gone& gone, const Verdict& verdict,
                  Missing missing, bool dry_run, bool backup_has_entries) {
    std::string text = dry_run ? "bez --force-delete by sync byl odmítnut:"
                               : "synchronizace odmítnuta, nezměněno nic:";
    if (verdict.folder_lost) {
        text += "\n  " + folder_found(folder, gone, verdict, missing);
    }
    if (verdict.book_lost) {
        text += "\n  " + book_found(gone, verdict, missing);
    }
    if (verdict.folder_lost) {
        text +=
            "\n  Je-li složka jen jinde (nepřipojený disk, přesun) nebo karty zmizely omylem,"
            "\n  vraťte je na místo a spusťte sync znovu.";
    }
    if (verdict.book_lost) {
        const std::string dat = looked_at(data_file_name);
        const std::string bak = looked_at(backup_file_name);
        text += "\n  Byl-li " + dat + " smazán nebo přepsán omylem, vraťte ho na místo";
        text += backup_has_entries ? "\n  (" + bak + " drží adresář po poslední změně: cp " + bak +
                                         " " + dat + ")\n  a spusťte sync znovu."
                                   : " a spusťte\n  sync znovu.";
    }
    text += "\n  Má-li se to opravdu vymazat: sync --force-delete";
    text += dry_run ? "." : " (co vymaže, vypíše sync --dry-run).";
    tell(text);
}
