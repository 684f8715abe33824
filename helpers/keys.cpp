#include "helpers/helpers.h"
#include "platform/console.h"

// The low 8 bits of the console's key code, so a failed read (-1) gives 255.
std::uint8_t read_key() {
    return static_cast<std::uint8_t>(platform::console_getch());
}

bool key_pressed() {
    return platform::console_kbhit();
}
