// The console layer on Windows: keys through the runtime's own console input (_getch, _kbhit),
// with the few key presses that a runtime may skip read from the console input here, standard
// input and output through the standard streams, written at once, and the console's
// code pages switched to the program's for as long as it runs.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include "platform/console_windows.h"

#include <conio.h>
#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

// ---- Key presses that the runtime may skip ------------------------------------------------
// The runtime's _getch turns the console's key events into codes, but not every runtime turns
// every key that the console delivers: Wine's skips Esc, which its console delivers without a
// character, and F1 to F12. Those key presses are read here from the console input, before the
// runtime sees them, and given the codes that the runtime on Windows gives them. Their events
// look the same on Windows, so they are read here there too; every other key press stays with
// the runtime, and no key is delivered twice.

// The console input itself, as the runtime opens it for _getch, whatever standard input is.
HANDLE console_input() {
    static const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    return input;
}

struct OwnKey {
    int count = 0;  // 0: not a key read here
    std::uint8_t codes[2] = {};
};

int held_code = -1;          // the second code of a key read here, for the next call
bool runtime_holds = false;  // the runtime gave a prefix and holds the second code

enum Modifier { plain, shift, ctrl, alt };

// Ctrl wins over Alt and Alt over Shift, as for the keys that terminals send.
Modifier modifier_of(DWORD state) {
    if ((state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0) {
        return ctrl;
    }
    if ((state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0) {
        return alt;
    }
    return (state & SHIFT_PRESSED) != 0 ? shift : plain;
}

// Esc and F1 to F12 pressed without a character. F1 to F10 give 0 then 59-68, with Shift
// 84-93, Ctrl 94-103, Alt 104-113; F11 and F12 give 224 then 133 and 134, with Shift 135 and
// 136, Ctrl 137 and 138, Alt 139 and 140.
OwnKey own_key(const KEY_EVENT_RECORD& key) {
    OwnKey k;
    if (!key.bKeyDown || key.uChar.UnicodeChar != 0) {
        return k;
    }
    const WORD vk = key.wVirtualKeyCode;
    if (vk == VK_ESCAPE) {
        k.count = 1;
        k.codes[0] = 27;
    } else if (vk >= VK_F1 && vk <= VK_F10) {
        constexpr std::uint8_t first[] = {59, 84, 94, 104};
        k.count = 2;
        k.codes[0] = 0;
        k.codes[1] =
            static_cast<std::uint8_t>(first[modifier_of(key.dwControlKeyState)] + (vk - VK_F1));
    } else if (vk == VK_F11 || vk == VK_F12) {
        k.count = 2;
        k.codes[0] = 224;
        k.codes[1] =
            static_cast<std::uint8_t>(133 + 2 * modifier_of(key.dwControlKeyState) + (vk - VK_F11));
    }
    return k;
}

enum class Take {
    skip,     // no code comes of it on any runtime: a release, a modifier alone, not a key
    runtime,  // a key press for the runtime's _getch
    here,     // a key press read here
};

Take take_of(const INPUT_RECORD& event) {
    if (event.EventType != KEY_EVENT || !event.Event.KeyEvent.bKeyDown) {
        return Take::skip;
    }
    const KEY_EVENT_RECORD& key = event.Event.KeyEvent;
    if (key.uChar.UnicodeChar != 0) {
        return Take::runtime;
    }
    if (own_key(key).count != 0) {
        return Take::here;
    }
    switch (key.wVirtualKeyCode) {
        case 0:  // Wine's console on a terminal: a sequence it does not know (Home, End of tmux)
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_LMENU:
        case VK_RMENU:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
        case VK_LWIN:
        case VK_RWIN:
            return Take::skip;
        default:
            return Take::runtime;  // the arrows and the editing keys, as two codes
    }
}

// While a key is awaited the console's input mode is off entirely, as the runtime has it while
// it waits: no echo, no line editing, Ctrl+C as a key.
class RawInput {
  public:
    explicit RawInput(HANDLE input) : input_(input) {
        saved_ = GetConsoleMode(input_, &mode_) != 0;
        if (saved_) {
            SetConsoleMode(input_, 0);
        }
    }
    ~RawInput() {
        if (saved_) {
            SetConsoleMode(input_, mode_);
        }
    }
    RawInput(const RawInput&) = delete;
    RawInput& operator=(const RawInput&) = delete;

  private:
    HANDLE input_;
    DWORD mode_ = 0;
    bool saved_ = false;
};

int runtime_getch() {
    const int code = _getch();
    // EOF when the console input cannot be opened or read. Wine's runtime gives the characters
    // above 127 as negative numbers (a signed char); their low 8 bits are the code.
    key_failed = code == EOF;
    return key_failed ? -1 : (code & 0xFF);
}

// Waits for the console's first input event and gives it without taking it.
bool first_event(HANDLE input, INPUT_RECORD& event) {
    for (;;) {
        DWORD count = 0;
        if (!PeekConsoleInputW(input, &event, 1, &count)) {
            return false;
        }
        if (count == 1) {
            return true;
        }
        if (WaitForSingleObject(input, INFINITE) != WAIT_OBJECT_0) {
            return false;
        }
    }
}

}  // namespace

// ---- Keys ---------------------------------------------------------------------------------

int console_getch() {
    windows::prepare_console();
    if (held_code >= 0) {
        const int code = held_code;
        held_code = -1;
        key_failed = false;
        return code;
    }
    const HANDLE input = console_input();
    if (runtime_holds || input == INVALID_HANDLE_VALUE) {
        runtime_holds = false;
        return runtime_getch();
    }
    RawInput raw(input);
    for (;;) {
        INPUT_RECORD event;
        if (!first_event(input, event)) {
            return runtime_getch();
        }
        const Take take = take_of(event);
        if (take == Take::runtime) {
            const bool two_codes = event.Event.KeyEvent.uChar.UnicodeChar == 0;
            const int code = runtime_getch();
            runtime_holds = two_codes && (code == 0 || code == 224);
            return code;
        }
        DWORD count = 0;
        if (!ReadConsoleInputW(input, &event, 1, &count)) {
            return runtime_getch();
        }
        if (take == Take::here) {
            const OwnKey k = own_key(event.Event.KeyEvent);
            if (k.count == 2) {
                held_code = k.codes[1];
            }
            key_failed = false;
            return k.codes[0];
        }
    }
}

bool console_kbhit() {
    windows::prepare_console();
    if (held_code >= 0) {
        return true;
    }
    // Wine's _kbhit sees only key presses with a character, so the console input is looked at
    // here too. A look at the first event comes first: Wine's console on a terminal takes in
    // what was typed when its input is looked at, not when its events are counted.
    const HANDLE input = console_input();
    INPUT_RECORD first;
    DWORD count = 0;
    DWORD waiting = 0;
    if (input != INVALID_HANDLE_VALUE && PeekConsoleInputW(input, &first, 1, &count) &&
        count == 1 && GetNumberOfConsoleInputEvents(input, &waiting)) {
        std::vector<INPUT_RECORD> events(waiting);
        if (PeekConsoleInputW(input, events.data(), waiting, &count)) {
            for (DWORD i = 0; i < count; ++i) {
                if (take_of(events[i]) != Take::skip) {
                    return true;
                }
            }
        }
    }
    // The runtime also holds the second code of a key whose prefix it gave.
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
    const HANDLE input = console_input();
    if (input != INVALID_HANDLE_VALUE) {
        INPUT_RECORD record;
        DWORD count = 0;
        PeekConsoleInputW(input, &record, 1, &count);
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

// On the console the bytes go to the console itself, which turns them into characters through
// its output code page. The runtime's stream would turn them through a code page of its own
// choosing first (Wine's runtime takes the system's ANSI code page, 1252, and shows the 0xA7 of
// "Ulo\xA7it?" as a section sign). Anywhere else they go through the stream unchanged.
void console_write(const char* text, std::size_t length) {
    std::fflush(stdout);  // the program's own buffered text keeps its place
    windows::prepare_console();
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || output == nullptr || !GetConsoleMode(output, &mode)) {
        std::fwrite(text, 1, length, stdout);
        std::fflush(stdout);
        return;
    }
    std::fflush(stdout);
    constexpr std::size_t most = 1 << 14;  // older consoles refuse long writes in one call
    while (length > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(length < most ? length : most);
        if (!WriteConsoleA(output, text, chunk, &written, nullptr) || written == 0) {
            return;
        }
        text += written;
        length -= written;
    }
}

void console_print(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (length > 0) {
        std::vector<char> text(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        console_write(text.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
}

}  // namespace platform
