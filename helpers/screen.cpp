// The console screen: clearing, the cursor, colours and pauses, over the console layer.
#include "helpers/helpers.h"
#include "platform/console.h"

std::int32_t text_color = 15;
std::int32_t back_color = 0;

namespace {

// A place on the screen buffer, 0-based from its top-left corner.
struct place {
    int column = -1;
    int row = -1;
};

// What is known of the screen buffer: its size in columns and rows.
struct buffer_size {
    int columns = 0;
    int rows = 0;
};

void apply_colors() {
    platform::console_set_attribute((text_color & 15) | ((back_color & 15) << 4));
}

}  // namespace

// From wherever the cursor stands, one line of spaces for every row of the buffer, one space
// per write, so that every row of the buffer ends up blank in the current colours.
void clear_screen() {
    buffer_size csbi;
    if (!platform::console_screen_size(csbi.columns, csbi.rows)) {
        return;
    }
    for (int row = 0; row < csbi.rows; ++row) {
        for (int column = 0; column < csbi.columns; ++column) {
            platform::console_write(" ", 1);
        }
        platform::console_write("\n", 1);
    }
    move_cursor(0, 0);
}

void move_cursor(std::int16_t x, std::int16_t y) {
    const place scrn{x, y};
    platform::console_move_cursor(scrn.column, scrn.row);
}

std::int32_t cursor_x() {
    place screen_info;
    if (!platform::console_cursor(screen_info.column, screen_info.row)) {
        return -1;
    }
    return screen_info.column;
}

std::int32_t cursor_y() {
    place screen_info;
    if (!platform::console_cursor(screen_info.column, screen_info.row)) {
        return -1;
    }
    return screen_info.row;
}

void set_text_color(std::int32_t c) {
    text_color = c;
    apply_colors();
}

void set_back_color(std::int32_t c) {
    back_color = c;
    apply_colors();
}

void wait_ms(std::int32_t ms) {
    // A negative count would be an endless wait for the console's own pause.
    if (ms < 0) {
        return;
    }
    platform::console_sleep_ms(ms);
}
