#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/codepage_posix.h"
#include "platform/console.h"

namespace platform {
namespace {

void write_all(const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t n = write(1, text, length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;  // the screen is gone; there is no one left to tell
        }
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

// The conversion of what goes to the screen; nullptr when standard output is no terminal (a
// pipe or a file gets the program's bytes unchanged) or the terminal's bytes pass unchanged.
const posix::Codepage* screen_codepage() {
    static const posix::Codepage* const codepage = isatty(1) ? posix::terminal_codepage() : nullptr;
    return codepage;
}

}  // namespace

// Code page 852 is one byte a character, so each call converts whole and the screen never gets
// part of a character. What the program itself wrote through standard output's buffer goes
// first, so that its text and the console layer's cursor moves and colours keep their order.
void console_write(const char* text, std::size_t length) {
    std::fflush(stdout);
    if (const posix::Codepage* codepage = screen_codepage(); codepage != nullptr) {
        const std::string converted = codepage->from_cp852({text, length});
        write_all(converted.data(), converted.size());
        return;
    }
    write_all(text, length);
}

void console_print(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof small) {
        va_end(again);
        console_write(small, static_cast<std::size_t>(n));
        return;
    }
    auto large = std::make_unique<char[]>(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(large.get(), static_cast<std::size_t>(n) + 1, format, again);
    va_end(again);
    console_write(large.get(), static_cast<std::size_t>(n));
}

}  // namespace platform
