#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <memory>

#include "platform/console.h"

namespace platform {

void console_write(const char* text, std::size_t length) {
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
