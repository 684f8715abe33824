// How the address book shows entries and messages: on the console.
#include "addressbook/show.h"

#include <cstdarg>
#include <cstdio>

#include "addressbook/menu.h"
#include "platform/console.h"

void show_entry() {
    for (const field_info& field : fields) {
        const char* text = field_text(cur_pol, field);
        // A field from a damaged or foreign file may lack its terminator: it ends with its field.
        char shown[sizeof(polozka::mobil)];
        std::size_t length = 0;
        while (length < field.size && text[length] != '\0') {
            // Control characters from a file are shown as '?', so that no entry can send the
            // terminal a command.
            const auto c = static_cast<unsigned char>(text[length]);
            shown[length] = (c < 0x20 || c == 0x7F) ? '?' : text[length];
            ++length;
        }
        platform::console_print("%s%.*s\n", field.label, static_cast<int>(length), shown);
    }
}

void print_message(bool mid_line, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    platform::console_print(mid_line ? "\n%s\n" : "%s\n", text);
}
