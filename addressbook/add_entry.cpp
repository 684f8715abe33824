#include <cstdio>

#include "addressbook/book_messages.h"
#include "addressbook/menu.h"
#include "addressbook/show.h"
#include "addressbook/word_input.h"
#include "book/book.h"
#include "helpers/helpers.h"
#include "platform/console.h"

namespace {

// "Uložit?" in code page 852, where ž is the byte 0xA7.
constexpr const char save_question[] = "Ulo\xA7it?";

// Reads the ten fields into cur_pol, each after its label. False when standard input ends first.
bool read_fields() {
    platform::console_line_input(true);
    bool complete = true;
    for (const field_info& field : fields) {
        platform::console_print("%s", field.label);
        if (!read_word(field_text(cur_pol, field), field.size)) {
            complete = false;
            break;
        }
    }
    platform::console_line_input(false);
    return complete;
}

// Waits for A or N (either case); any other key is ignored without output. A console that
// cannot be read answers no.
bool answer_is_yes() {
    std::uint8_t key = 0;
    do {
        key = read_key();
        if (platform::console_read_failed()) {
            return false;
        }
    } while (!equal(to_upper(key), 'A') && !equal(to_upper(key), 'N'));
    return equal(to_upper(key), 'A');
}

}  // namespace

void add_entry() {
    if (!read_fields()) {
        print_message(true, "Vstup skoncil, polozka nebyla ulozena");
        return;
    }
    platform::console_print("%s", save_question);
    if (answer_is_yes()) {
        say_book_error(true, Book(Origin{"adresar"}).append(cur_pol), "");
    }
}
