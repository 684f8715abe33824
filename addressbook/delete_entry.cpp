#include "addressbook/book_messages.h"
#include "addressbook/menu.h"
#include "addressbook/walk.h"

void delete_entry() {
    std::int16_t position = 1;
    {
        SlotReader book;
        std::int16_t last = 0;
        if (!open_walk(book, last)) {
            return;
        }
        const WalkEnd end = last > 0 ? walk_entries(book, last, true, position) : WalkEnd::esc;
        if (end != WalkEnd::enter) {
            return;
        }
    }
    // The records the rewrite copies pass through the typing buffer, whose bytes after a
    // field's terminator go into the next entry typed.
    const polozka shown = cur_pol;
    const BookError e = Book(Origin{"adresar"}).remove(position, shown, &cur_pol);
    say_book_error(false, e, "nic nebylo vymazano");
}
