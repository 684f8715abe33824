// delete: the entry in one slot, through the same checked delete as the address book's.
#include "adresar-tool/commands/commands.h"
#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/entry/slot_entry.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "formats/entry/contact.h"

int run_delete(const DeleteRequest& request) {
    std::int32_t slot = 0;
    polozka shown_entry{};
    if (!read_slot_entry(request.slot, slot, shown_entry)) {
        return exit_failure;
    }
    const std::string whole = whole_entry(slot, contact_of(shown_entry));
    if (request.dry_run) {
        say("Zkouška nanečisto, nic nezměněno; vymazána by byla:\n" + whole);
        return finish_output() ? exit_ok : exit_failure;
    }
    if (told(Book(Origin{"adresar-tool delete"}).remove(slot, shown_entry))) {
        tell("nic nebylo vymazáno");
        return exit_failure;
    }
    say("Vymazána (položky za ní se posunuly o jedno místo):\n" + whole);
    return finish_output() ? exit_ok : exit_failure;
}
