// The screen on Windows: the console screen buffer of standard output, through the console's
// own functions. Every call fetches the standard output handle afresh.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>

#include "platform/console.h"
#include "platform/console_windows.h"

namespace platform {
namespace {

// The screen buffer's information; false when standard output is no console screen buffer.
bool screen_info(HANDLE& output, CONSOLE_SCREEN_BUFFER_INFO& csbi) {
    windows::prepare_console();
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    return output != INVALID_HANDLE_VALUE && output != nullptr &&
           GetConsoleScreenBufferInfo(output, &csbi) != 0;
}

}  // namespace

bool console_is_screen() {
    HANDLE output;
    CONSOLE_SCREEN_BUFFER_INFO csbi;
    return screen_info(output, csbi);
}

bool console_screen_size(int& columns, int& rows) {
    HANDLE output;
    CONSOLE_SCREEN_BUFFER_INFO csbi;
    if (!screen_info(output, csbi)) {
        return false;
    }
    columns = csbi.dwSize.X;
    rows = csbi.dwSize.Y;
    return true;
}

bool console_cursor(int& column, int& row) {
    HANDLE output;
    CONSOLE_SCREEN_BUFFER_INFO csbi;
    if (!screen_info(output, csbi)) {
        return false;
    }
    column = csbi.dwCursorPosition.X;
    row = csbi.dwCursorPosition.Y;
    return true;
}

void console_move_cursor(int column, int row) {
    HANDLE output;
    CONSOLE_SCREEN_BUFFER_INFO csbi;
    if (!screen_info(output, csbi) || column < 0 || row < 0 || column >= csbi.dwSize.X ||
        row >= csbi.dwSize.Y) {
        return;
    }
    std::fflush(stdout);  // the program's own text first, where the cursor was
    SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
}

void console_set_attribute(int attribute) {
    HANDLE output;
    CONSOLE_SCREEN_BUFFER_INFO csbi;
    if (!screen_info(output, csbi)) {
        return;
    }
    std::fflush(stdout);  // the program's own text first, in the colours it was written in
    SetConsoleTextAttribute(output, static_cast<WORD>(attribute & 0xFF));
}

void console_sleep_ms(int ms) {
    if (ms <= 0) {
        return;
    }
    Sleep(static_cast<DWORD>(ms));
}

}  // namespace platform
