#include "addressbook/menu.h"

#include "helpers/helpers.h"
#include "platform/console.h"

polozka cur_pol{};
std::int8_t choice = 0;
std::int16_t choice_code = 0;
std::int8_t last_key = 0;

void show_menu() {
    platform::console_print("%s\n", "1 - Novou polozku");
    platform::console_print("%s\n", "2 - Nahled do seznamu");
    platform::console_print("%s\n", "3 - Vymazat");
    platform::console_print("\n");
    platform::console_print("%s\n", "0 - Konec");
}

void run_menu() {
    show_menu();
    do {
        last_key = static_cast<std::int8_t>(read_key());
        // Any key that is not a digit, a failed read included, converts to 0 and ends the loop.
        parse_number(static_cast<char>(last_key), choice, choice_code);
        switch (choice) {
            case 1:
                add_entry();
                show_menu();
                break;
            case 2:
                browse_entries();
                show_menu();
                break;
            case 3:
                delete_entry();
                show_menu();
                break;
            default:
                break;
        }
    } while (choice != 0);
}
