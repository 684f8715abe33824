// add: one entry from options named as the fields, appended as the address book appends.
#include "adresar-tool/commands/commands.h"
#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/entry/given_text.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "formats/entry/contact.h"

namespace {

// The slot an add would give the entry now: what a dry run can tell without the lock.
bool next_slot(std::int32_t& slot) {
    SlotReader book;
    std::int32_t records = 0;
    const bool counted = !told(book.open()) && !told(book.count(records));
    slot = records > 0 ? records : 1;
    return counted;
}

}  // namespace

int run_add(const AddRequest& request) {
    polozka pol{};
    bool ok = true;
    bool any = false;
    for (std::size_t i = 0; i < field_count; ++i) {
        if (!request.texts[i]) {
            continue;
        }
        std::string text;
        if (!given_text(i, *request.texts[i], text)) {
            ok = false;
            continue;
        }
        store_text(pol, i, text);
        any = any || !text.empty();
    }
    if (!ok) {
        tell("nic nebylo přidáno");
        return exit_failure;
    }
    if (!any) {
        tell("položka potřebuje aspoň jedno neprázdné pole (--titul, --jmeno, ... --mobil)");
        return exit_failure;
    }
    const std::string what = described(contact_of(pol));
    std::int32_t slot = 0;
    if (request.dry_run) {
        if (!next_slot(slot)) {
            return exit_failure;
        }
        say("Zkouška nanečisto, nic nezměněno: přibyla by položka " + std::to_string(slot) + ": " +
            what + "\n");
        return finish_output() ? exit_ok : exit_failure;
    }
    if (told(Book(Origin{"adresar-tool add"}).append(pol, &slot))) {
        tell("nic nebylo přidáno");
        return exit_failure;
    }
    say("Přidána položka " + std::to_string(slot) + ": " + what + "\n");
    return finish_output() ? exit_ok : exit_failure;
}
