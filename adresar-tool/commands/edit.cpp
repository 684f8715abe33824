// edit: one entry changed in its slot, from the command line (--set) or in the user's editor,
// written by one rewrite under the lock that first checks the slot still holds the entry.
#include <string>
#include <vector>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/entry/edit_form.h"
#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/entry/given_text.h"
#include "adresar-tool/entry/slot_entry.h"
#include "adresar-tool/sync/state_file.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/misfits.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "formats/entry/contact.h"
#include "platform/editor.h"
#include "platform/text.h"

namespace {

enum class Outcome { taken, unchanged, given_up, failed };

Outcome set_from_arguments(const std::vector<std::string>& sets, polozka& changed) {
    GivenTexts given;
    if (!given_assignments(sets, given)) {
        return Outcome::failed;
    }
    for (std::size_t i = 0; i < field_count; ++i) {
        if (given[i]) {
            store_text(changed, i, *given[i]);
        }
    }
    return Outcome::taken;
}

// The form as the editor left it, taken into changed; the reasons when it cannot be. A line
// left as it was keeps its field's stored bytes exactly, whatever the terminal could show.
std::vector<std::string> take_form(std::string_view bytes, const polozka& original,
                                   const Contact& before, polozka& changed, bool& emptied) {
    changed = original;  // what an earlier round took counts no more
    std::string utf8;
    std::vector<std::string> reasons;
    if (!platform::editor_text(bytes, utf8)) {
        reasons.push_back("soubor obsahuje bajty, které nejsou znaky znakové sady terminálu");
    }
    FormReading reading = read_edit_form(utf8);
    emptied = reading.emptied;
    reasons.insert(reasons.end(), reading.reasons.begin(), reading.reasons.end());
    for (std::size_t i = 0; i < field_count && !emptied; ++i) {
        if (reading.text[i] == form_text(before.text[i])) {
            continue;
        }
        const std::vector<std::string> refusals =
            refusal_lines(refusals_of_text(i, reading.text[i]));
        reasons.insert(reasons.end(), refusals.begin(), refusals.end());
        if (refusals.empty()) {
            store_text(changed, i, reading.text[i]);
        }
    }
    return reasons;
}

// Asks whether to edit again; a person at a terminal answers, anyone else gives up.
bool edit_again() {
    if (!platform::input_is_terminal()) {
        return false;
    }
    (void)platform::write_for_people(true, "Upravit znovu? [A/n] ");
    std::string answer;
    if (!platform::read_answer(answer)) {
        return false;
    }
    answer = std::string(without_blank_ends(answer));
    return answer.empty() || answer[0] == 'a' || answer[0] == 'A' || answer[0] == 'y' ||
           answer[0] == 'Y';
}

Outcome edit_in_editor(std::int32_t slot, const polozka& original, polozka& changed) {
    const Contact before = contact_of(original);
    bool exact = true;
    const std::string written = platform::editor_bytes(edit_form(slot, before), exact);
    if (!exact) {
        warn(
            "některé znaky položky znaková sada terminálu nemá a editor je ukáže jako „?“; "
            "řádek, který nezměníte, zůstane, jak je");
    }
    platform::EditFile file;
    const platform::FileResult created =
        file.create("polozka-" + std::to_string(slot) + ".txt", written);
    if (!created.ok) {
        tell("nelze vytvořit dočasný soubor " + looked_at(created.path) + ": " + created.reason);
        return Outcome::failed;
    }
    for (;;) {
        const platform::EditorRun run = platform::run_editor(file.path());
        if (!run.ok) {
            tell(run.editor + ": " + run.why);
            return Outcome::failed;
        }
        std::string now;
        const platform::FileResult read = file.read(now);
        if (!read.ok) {
            tell("nelze číst " + looked_at(read.path) + ": " + read.reason);
            return Outcome::failed;
        }
        if (now == written) {
            return Outcome::unchanged;
        }
        bool emptied = false;
        const std::vector<std::string> reasons = take_form(now, original, before, changed, emptied);
        if (emptied) {
            return Outcome::given_up;
        }
        if (reasons.empty()) {
            return Outcome::taken;
        }
        for (const std::string& why : reasons) {
            tell(why);
        }
        if (!edit_again()) {
            return Outcome::failed;
        }
    }
}

std::string quoted(std::string_view text) {
    return "„" + shown(text) + "“";
}

std::string changes_of(const Contact& before, const Contact& after) {
    std::string lines;
    for (std::size_t i = 0; i < field_count; ++i) {
        if (before.text[i] != after.text[i]) {
            lines += "  " + std::string(fields[i].label) + " " + quoted(before.text[i]) + " → " +
                     quoted(after.text[i]) + "\n";
        }
    }
    return lines;
}

}  // namespace

int run_edit(const EditRequest& request) {
    std::int32_t slot = 0;
    polozka original{};
    if (!read_slot_entry(request.slot, slot, original)) {
        return exit_failure;
    }
    const Contact before = contact_of(original);
    polozka changed = original;
    const Outcome outcome = request.sets.empty() ? edit_in_editor(slot, original, changed)
                                                 : set_from_arguments(request.sets, changed);
    if (outcome == Outcome::failed) {
        tell("nic nebylo změněno");
        return exit_failure;
    }
    if (outcome == Outcome::given_up) {
        say("Úprava zrušena, nic nezměněno.\n");
        return finish_output() ? exit_ok : exit_failure;
    }
    if (outcome == Outcome::unchanged || same_texts(original, changed)) {
        say("beze změny\n");
        return finish_output() ? exit_ok : exit_failure;
    }
    const Contact after = contact_of(changed);
    if (request.dry_run) {
        say("Zkouška nanečisto, nic nezměněno; položka " + std::to_string(slot) + " (" +
            described(before) + ") by se změnila:\n" + changes_of(before, after));
        return finish_output() ? exit_ok : exit_failure;
    }
    // A book synced with folders of cards tells their states first, under the sync lock, so
    // that each sync keeps the entry's card.
    SyncLock sync_lock;
    std::vector<std::string> states;
    if (!state_files(states) || (!states.empty() && !sync_lock.take()) ||
        !note_edit(slot, original, changed) ||
        told(Book(Origin{"adresar-tool edit"}).replace(slot, original, changed))) {
        tell("nic nebylo změněno");
        return exit_failure;
    }
    say("Položka " + std::to_string(slot) + " upravena (" + described(after) + "):\n" +
        changes_of(before, after));
    return finish_output() ? exit_ok : exit_failure;
}
