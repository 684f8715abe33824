#include "adresar-tool/sync/report.h"

#include "adresar-tool/text/say.h"

void Notes::say_all() {
    for (const auto& [warning, text] : notes_) {
        if (warning) {
            ::warn(text);  // the tool's, not the note's
        } else {
            ::tell(text);
        }
    }
    notes_.clear();
}

void summary(const Tally& tally, const std::string& folder, bool dry_run) {
    const std::string would = dry_run ? "Zkouška nanečisto, nic nezměněno. " : "";
    say(would + "adresář: " +
        counted(tally.added, "položka přidána", "položky přidány", "položek přidáno") + ", " +
        counted(tally.changed, "změněna", "změněny", "změněno") + ", " +
        counted(tally.deleted, "vymazána", "vymazány", "vymazáno") + "\n");
    say(would + "složka " + folder + ": " +
        counted(tally.written, "karta zapsána", "karty zapsány", "karet zapsáno") + ", " +
        counted(tally.removed, "odstraněna", "odstraněny", "odstraněno") + ", " +
        counted(tally.same, "beze změny", "beze změny", "beze změny") + "\n");
}
