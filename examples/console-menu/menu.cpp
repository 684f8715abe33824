// A menu on the console screen, built on the adresar helper module the way any other program
// would use it: its header, its static library, nothing else. Up and Down (or the digits 1 to 3)
// move the highlight, Enter chooses, Esc leaves without a choice.
//
// Exit status: 0 when something was chosen, 1 when not.
#include <adresar/helpers.h>

#include <cstdint>
#include <cstdio>

namespace {

constexpr const char* items[] = {"Coffee", "Tea", "Water"};
constexpr int item_count = 3;

constexpr std::uint8_t key_enter = 13;
constexpr std::uint8_t key_esc = 27;
constexpr std::uint8_t key_up = 72;  // second codes of the arrows
constexpr std::uint8_t key_down = 80;

// Every item on its own row, the chosen one bright white on blue.
void draw(int selected) {
    for (int i = 0; i < item_count; ++i) {
        move_cursor(4, static_cast<std::int16_t>(2 + i));
        set_back_color(i == selected ? 1 : 0);
        set_text_color(i == selected ? 15 : 7);
        std::printf("%s", format_width(items[i], -10).get());
    }
    set_back_color(0);
    set_text_color(7);
    move_cursor(0, 6);
    std::fflush(stdout);
}

int finish(const char* text) {
    move_cursor(0, 6);
    std::printf("%s\n", text);
    return 0;
}

}  // namespace

int main() {
    clear_screen();
    set_text_color(14);  // yellow
    std::printf("Choose with Up, Down and Enter; Esc leaves.");
    int selected = 0;
    draw(selected);
    for (;;) {
        const std::uint8_t key = read_key();
        if (key == 0 || key == 224) {  // a key without a character: its second code follows
            const std::uint8_t code = read_key();
            if (equal(code, key_up)) {
                selected = (selected + item_count - 1) % item_count;
            } else if (equal(code, key_down)) {
                selected = (selected + 1) % item_count;
            }
            draw(selected);
            continue;
        }
        if (equal(key, key_enter)) {
            char text[64];
            std::snprintf(text, sizeof text, "Chosen: %s (at column %d, row %d)", items[selected],
                          static_cast<int>(cursor_x()), static_cast<int>(cursor_y()));
            return finish(text);
        }
        if (equal(key, key_esc) || equal(key, 255)) {
            finish("Nothing chosen.");
            return 1;
        }
        std::int16_t number = 0;
        std::int16_t code = 0;
        parse_number(static_cast<char>(key), number, code);
        if (code == 0 && in_range(number, 1, item_count)) {
            selected = number - 1;
            draw(selected);
        }
    }
}
