#include <cstdio>

#include "addressbook/changes.h"
#include "addressbook/data_file.h"
#include "addressbook/menu.h"
#include "addressbook/word_input.h"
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

bool room_for_one_more(named_file& f1, std::int32_t records) {
    if (records >= max_slots) {
        // Its slot number would not fit in 16 bits, so the entry could never be shown.
        show_message(true, "Soubor %s je plny (%d polozek), polozka nebyla ulozena", f1.name,
                     static_cast<int>(max_slots));
        return false;
    }
    return true;
}

// Every record of the data file, then cur_pol. A missing data file, or one without a whole
// record, gives the placeholder slot 0 first.
std::int32_t append_entry(named_file& f1, named_file& f2, std::int32_t records) {
    polozka pol;
    std::int32_t written = 1;
    if (records == 0) {
        copy_records(f1, f2, pol);
    } else {
        written = copy_slots(f1, f2, pol);
        if (written != records) {
            return short_copy(true, f1, f2, written, records);
        }
    }
    std::fwrite(&cur_pol, record_size, 1, f2.stream);
    return written + 1;
}

}  // namespace

bool save_entry() {
    return rewrite_data_file(true, room_for_one_more, append_entry);
}

void add_entry() {
    if (!read_fields()) {
        show_message(true, "Vstup skoncil, polozka nebyla ulozena");
        return;
    }
    platform::console_print("%s", save_question);
    if (answer_is_yes()) {
        save_entry();
    }
}
