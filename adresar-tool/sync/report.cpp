#include "adresar-tool/sync/report.h"

#include "adresar-tool/text/counts.h"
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
    say(would + "adresář: " + counts::entries_added(tally.added) + ", " +
        counts::changed(tally.changed) + ", " + counts::deleted(tally.deleted) + "\n");
    say(would + "složka " + folder + ": " + counts::cards_written(tally.written) + ", " +
        counts::removed(tally.removed) + ", " + counts::unchanged(tally.same) + "\n");
}
