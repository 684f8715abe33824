// sync: the book and a folder of cards kept in step, each side compared with the state of the
// last sync. All or nothing, and restartable: the cards to write go to temporary files first,
// then every change of the book is one rewrite under its lock, then the cards are put on the
// disk together and renamed, and the state is written last; a sync stopped anywhere is run again
// and ends where one uninterrupted sync ends. A sync that would empty one side because the other
// vanished or was emptied is refused before anything is written (sync/guard.h).
#include "adresar-tool/commands/commands.h"
#include "adresar-tool/sync/attempt.h"
#include "adresar-tool/sync/book_side.h"
#include "adresar-tool/sync/refusal.h"
#include "adresar-tool/sync/state_file.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/say.h"
#include "platform/folder.h"
#include "platform/text.h"

namespace {

// The folder's absolute path, the one it will have when it does not exist (the state of a
// folder that is gone is found by it), and whether it exists. Nothing is made here.
bool find_folder(const std::string& given, std::string& absolute, bool& exists) {
    exists = platform::is_folder(given.c_str());
    const platform::FileResult r =
        exists ? platform::absolute_path(given.c_str(), absolute)
               : platform::absolute_path_of_missing(given.c_str(), absolute);
    if (!r.ok) {
        tell("nelze zjistit cestu ke složce " + looked_at(given) + ": " + r.reason);
        return false;
    }
    return true;
}

int unfinished() {
    tell("synchronizace nedokončena; spusťte ji znovu, skončí, kde by skončila celá");
    return exit_failure;
}

int ended(const Attempt& attempt, Outcome outcome, const FolderSide& folder, bool dry_run) {
    if (outcome == Outcome::refused) {
        if (dry_run) {
            summary(attempt.tally(), folder.path, true);
        }
        tell_refusal(folder.path, attempt.plan().gone, attempt.verdict(), attempt.missing(),
                     dry_run, backup_has_entries());
        (void)finish_output();
        return exit_failure;
    }
    if (outcome == Outcome::failed) {
        return unfinished();
    }
    summary(attempt.tally(), folder.path, dry_run);
    if (!finish_output()) {
        return exit_failure;
    }
    return attempt.tally().unsettled > 0 ? exit_nothing : exit_ok;
}

}  // namespace

int run_sync(const SyncRequest& request) {
    std::string absolute;
    bool exists = false;
    if (!find_folder(request.folder, absolute, exists)) {
        return exit_failure;
    }
    // A dry run writes nothing, not even the lock.
    SyncLock lock;
    if (!request.dry_run && !lock.take()) {
        return exit_failure;
    }
    FolderSide folder(absolute);
    folder.found = exists;
    if (!read_state_file(folder.path, folder.state, folder.state_found)) {
        return exit_failure;
    }
    if (!read_cards(folder)) {
        return unfinished();
    }
    // The address book in another window may change the book while the sync plans: the sync
    // then plans again with the book's lock held, so that it ends however often the book
    // changes. A dry run, which takes no lock, tries once more as the book is.
    for (int attempt_number = 0; attempt_number < 2; ++attempt_number) {
        Attempt attempt(request, folder);
        const Outcome outcome = attempt_number == 0 || request.dry_run
                                    ? attempt.with_book_as_it_is()
                                    : attempt.with_book_locked();
        if (outcome != Outcome::book_changed) {
            return ended(attempt, outcome, folder, request.dry_run);
        }
    }
    tell("adresář se v jiném okně stále mění; synchronizace nedokončena, spusťte ji znovu");
    return exit_failure;
}
