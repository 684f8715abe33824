#include "addressbook/walk.h"

#include "addressbook/book_messages.h"
#include "addressbook/menu.h"
#include "addressbook/show.h"
#include "helpers/helpers.h"
#include "platform/console.h"

namespace {

constexpr std::uint8_t key_enter = 13;
constexpr std::uint8_t key_esc = 27;
constexpr std::uint8_t key_up = 72;    // also the letter H
constexpr std::uint8_t key_down = 80;  // also the letter P

}  // namespace

bool open_walk(SlotReader& book, std::int16_t& last) {
    if (const BookError e = book.open(); !e.ok()) {
        say_book_error(false, e, "");
        return false;
    }
    if (!book.exists()) {
        return false;
    }
    // A file that cannot be measured is not an empty book: it is said, not walked.
    std::int32_t records = 0;
    if (const BookError e = book.count(records); !e.ok()) {
        say_book_error(false, e, "");
        book.close();
        return false;
    }
    last = static_cast<std::int16_t>((records > max_slots ? max_slots : records) - 1);
    return true;
}

WalkEnd walk_entries(SlotReader& book, std::int16_t last, bool enter_ends, std::int16_t& position) {
    position = 1;
    for (;;) {
        if (const BookError e = book.read(position, cur_pol); !e.ok()) {
            say_book_error(false, e, "");
            return WalkEnd::failed;
        }
        show_entry();
        // Key codes are compared as read_key gives them; last_key keeps them as signed bytes.
        const std::uint8_t key = read_key();
        last_key = static_cast<std::int8_t>(key);
        if (platform::console_read_failed()) {
            return WalkEnd::failed;
        }
        if (key == key_enter && enter_ends) {
            return WalkEnd::enter;
        }
        if (key == key_up) {
            --position;
        } else if (key == key_down) {
            ++position;
        }
        if (position < 1) {
            position = last;
        }
        if (position > last) {
            position = 1;
        }
        if (key == key_esc) {
            return WalkEnd::esc;
        }
    }
}
