// The screen on a terminal: its size from the terminal driver, the cursor asked of the terminal
// itself, moves and colours as escape sequences written with the program's output.
#include "platform/screen_posix.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/console.h"
#include "platform/terminal_posix.h"

namespace platform {
namespace {

// How long the terminal has to answer the cursor position query. A local terminal answers
// within milliseconds; the margin is for slow links. A terminal that does not answer costs this
// much per query.
constexpr int cursor_report_wait_ms = 1000;

// Console colour bits (blue 1, green 2, red 4) to the terminal's colour number (red 1, green 2,
// blue 4).
int terminal_color(int color) {
    return ((color & 1) << 2) | (color & 2) | ((color & 4) >> 2);
}

}  // namespace

namespace posix {

std::string attribute_sgr(int attribute) {
    const int text = attribute & 15;
    const int back = (attribute >> 4) & 15;
    const int text_code = ((text & 8) != 0 ? 90 : 30) + terminal_color(text);
    const int back_code = ((back & 8) != 0 ? 100 : 40) + terminal_color(back);
    return "\x1b[" + std::to_string(text_code) + ";" + std::to_string(back_code) + "m";
}

}  // namespace posix

bool console_is_screen() {
    return posix::is_terminal(STDOUT_FILENO);
}

bool console_screen_size(int& columns, int& rows) {
    if (!console_is_screen()) {
        return false;
    }
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
        return false;
    }
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

bool console_cursor(int& column, int& row) {
    if (!console_is_screen()) {
        return false;
    }
    return posix::query_cursor(column, row, cursor_report_wait_ms);
}

void console_move_cursor(int column, int row) {
    if (!console_is_screen() || column < 0 || row < 0) {
        return;
    }
    int columns = 0;
    int rows = 0;
    if (console_screen_size(columns, rows) && (column >= columns || row >= rows)) {
        return;
    }
    console_print("\x1b[%d;%dH", row + 1, column + 1);
}

void console_set_attribute(int attribute) {
    if (!console_is_screen()) {
        return;
    }
    const std::string sgr = posix::attribute_sgr(attribute);
    console_write(sgr.data(), sgr.size());
}

void console_sleep_ms(int ms) {
    if (ms <= 0) {
        return;
    }
    // sleep_for sleeps on after a signal, so the pause is never shorter than asked.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform
