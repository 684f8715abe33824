// The console layer on Windows: keys through the runtime's own console input (_getch, _kbhit),
// standard input and output through the standard streams, written at once, and the console's
// code pages switched to the program's for as long as it runs.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include "platform/console_windows.h"

#include <conio.h>
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"

namespace platform {
namespace windows {
namespace {

struct CodePages {
    UINT input = 0;
    UINT output = 0;
};

bool prepared = false;
CodePages found;  // zero while there is nothing to give back

void restore_code_pages() {
    if (found.input != 0) {
        SetConsoleCP(found.input);
        SetConsoleOutputCP(found.output);
    }
}

// Runs on a thread of its own when Ctrl+C, Ctrl+Break or a close of the window ends the
// program, which skips the functions registered with atexit.
BOOL WINAPI on_console_event(DWORD) {
    restore_code_pages();
    return FALSE;  // the default handling goes on and ends the program, as without this
}

}  // namespace

void prepare_console() {
    if (prepared) {
        return;
    }
    prepared = true;
    const UINT input = GetConsoleCP();
    const UINT output = GetConsoleOutputCP();
    if (input == 0 || output == 0) {
        return;  // no console attached
    }
    found = CodePages{input, output};
    std::atexit(restore_code_pages);
    SetConsoleCtrlHandler(on_console_event, TRUE);
    SetConsoleCP(console_code_page);
    SetConsoleOutputCP(console_code_page);
}

}  // namespace windows

namespace {

bool key_failed = false;

}  // namespace

// ---- Keys ---------------------------------------------------------------------------------

int console_getch() {
    windows::prepare_console();
    const int code = _getch();
    // EOF when the console input cannot be opened or read. Wine's runtime gives the characters
    // above 127 as negative numbers (a signed char); their low 8 bits are the code.
    key_failed = code == EOF;
    return key_failed ? -1 : (code & 0xFF);
}

bool console_kbhit() {
    windows::prepare_console();
    return _kbhit() != 0;
}

bool console_read_failed() {
    return key_failed;
}

// The console keeps keys typed before the first read in its input buffer, unechoed: _getch
// echoes nothing, and the console echoes only while a line is read. Wine's console on a
// terminal, though, takes the terminal over only once its input is looked at; until then the
// terminal echoes what is typed. A look that takes nothing does it.
void console_keys_begin() {
    windows::prepare_console();
    HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (input != INVALID_HANDLE_VALUE) {
        INPUT_RECORD record;
        DWORD count = 0;
        PeekConsoleInputW(input, &record, 1, &count);
        CloseHandle(input);
    }
}

// ---- Standard input -----------------------------------------------------------------------

int input_getc() {
    windows::prepare_console();
    const int c = std::getchar();
    return c == EOF ? -1 : c;
}

// Line mode is the console's own input mode; _getch turns it off only while it waits for a key.
void console_line_input(bool) {}

// ---- Output -------------------------------------------------------------------------------

void console_write(const char* text, std::size_t length) {
    windows::prepare_console();
    std::fwrite(text, 1, length, stdout);
    std::fflush(stdout);
}

void console_print(const char* format, ...) {
    windows::prepare_console();
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

}  // namespace platform
