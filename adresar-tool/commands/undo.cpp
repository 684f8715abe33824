// undo and restore: the book as it was before the newest change, or right after change N; a
// change of its own, made by one rewrite under the lock and recorded, so that it can be undone.
// Each says what comes back and what goes.
#include <string>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/entry/change_view.h"
#include "adresar-tool/sync/state_file.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "platform/text.h"

namespace {

std::string target_text(const Way& way, bool undo) {
    return std::string(undo ? "před změnou " : "po změně ") + std::to_string(way.target) + " (" +
           when_text(way.target_record.time) + ", " + origin_text(way.target_record) + ")";
}

// What stood in the way, told; the exit status.
int refusal(const Way& way, bool undo) {
    switch (way.problem) {
        case WayProblem::none:
            break;
        case WayProblem::no_history:
            tell("historie je prázdná, není co vrátit");
            return exit_nothing;
        case WayProblem::nothing_older:
            tell("starší změnu historie nemá (adresar-tool history ukáže, které má)");
            return exit_nothing;
        case WayProblem::no_such_change:
            tell("změna v historii není (adresar-tool history ukáže, které v ní jsou)");
            return exit_failure;
        case WayProblem::never_made:
            tell("změna " + std::to_string(way.target) +
                 " nebyla dokončena; adresář po ní nikdy nebyl");
            return exit_failure;
        case WayProblem::gap:
            tell("po změně " + std::to_string(way.gap_after) +
                 " byl adresář změněn jinak než adresářem a nástrojem (např. nakopírován); "
                 "přes to vrátí jen --force");
            return exit_failure;
        case WayProblem::same_book:
            say(std::string("Adresář už je, jak byl ") + target_text(way, undo) +
                "; nic nezměněno.\n");
            return finish_output() ? exit_ok : exit_failure;
    }
    return exit_failure;
}

// Each sync state is told of the entries that change in their slots, as edit tells it, so that
// each sync keeps their cards.
bool note_changes(const Change& change) {
    for (const Edit& e : change.edits) {
        const std::size_t paired = std::min(e.expected.size(), e.inserted.size());
        for (std::size_t i = 0; i < paired; ++i) {
            if (e.slot + static_cast<std::int32_t>(i) > 0 &&
                !note_edit(e.slot + static_cast<std::int32_t>(i), e.expected[i], e.inserted[i])) {
                return false;
            }
        }
    }
    return true;
}

int way_back(const WayBackRequest& request, bool undo, std::uint64_t number) {
    const std::string command = undo ? "undo" : "restore";
    Book book(Origin{"adresar-tool " + command});
    Way way;
    const BookError planned =
        undo ? book.plan_undo(request.force, way) : book.plan_restore(number, request.force, way);
    if (told(planned)) {
        return exit_failure;
    }
    if (way.problem != WayProblem::none) {
        return refusal(way, undo);
    }
    const ChangeWords words{"vrací se", "odchází", "mění se"};
    if (request.dry_run) {
        say("Zkouška nanečisto, nic nezměněno; " + command + " by vrátilo adresář, jak byl " +
            target_text(way, undo) + ":\n" + lines_of(edits_of(way.change), words));
        return finish_output() ? exit_ok : exit_failure;
    }
    SyncLock sync_lock;
    std::vector<std::string> states;
    if (!state_files(states) || (!states.empty() && !sync_lock.take()) ||
        !note_changes(way.change)) {
        tell("nic nebylo změněno");
        return exit_failure;
    }
    const BookError done =
        undo ? book.undo(request.force, way) : book.restore(number, request.force, way);
    if (done.kind == BookError::Kind::refused) {
        return refusal(way, undo);
    }
    if (told(done)) {
        tell("nic nebylo změněno");
        return exit_failure;
    }
    say("Adresář je, jak byl " + target_text(way, undo) + ":\n" +
        lines_of(edits_of(way.change), words));
    return finish_output() ? exit_ok : exit_failure;
}

}  // namespace

int run_undo(const WayBackRequest& request) {
    return way_back(request, true, 0);
}

int run_restore(const WayBackRequest& request) {
    std::uint64_t number = 0;
    bool digits = !request.change.empty() && request.change.size() <= 18;
    for (const char ch : request.change) {
        digits = digits && ch >= '0' && ch <= '9';
        number = number * 10 + static_cast<std::uint64_t>(ch - '0');
    }
    if (!digits) {
        tell("„" + platform::argument_utf8(request.change) +
             "“ není číslo změny (čísla ukazuje adresar-tool history)");
        return exit_failure;
    }
    return way_back(request, false, number);
}
