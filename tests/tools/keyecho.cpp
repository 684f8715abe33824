// Prints every key code read_key() returns, one line each: the code and whether key_pressed()
// held right after it. Ends after the key q, or when the console cannot be read.
#include <cstdio>

#include "helpers/helpers.h"
#include "platform/console.h"

int main() {
    platform::console_keys_begin();
    platform::console_print("READY\n");
    for (;;) {
        const std::uint8_t code = read_key();
        if (platform::console_read_failed()) {
            platform::console_print("FAILED\n");
            return 1;
        }
        const bool pressed = key_pressed();
        platform::console_print("%d %d\n", code, pressed ? 1 : 0);
        if (code == 'q') {
            return 0;
        }
    }
}
