// Standard input for the field words. It has its own buffer, so that a line typed at the
// terminal is read with the terminal in its own line mode and the words after the one taken stay
// pending for the next read; the key reader, which reads the terminal itself, never sees them.
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/console.h"
#include "platform/terminal_posix.h"

namespace platform {
namespace {

struct InputBuffer {
    char bytes[4096];
    std::size_t length = 0;
    std::size_t next = 0;
    bool ended = false;
};

InputBuffer input;

bool refill() {
    const bool from_terminal = posix::is_terminal(0);
    if (from_terminal) {
        posix::enter_line_mode();
    }
    ssize_t n = 0;
    do {
        n = read(0, input.bytes, sizeof input.bytes);
    } while (n < 0 && errno == EINTR);
    if (from_terminal) {
        posix::leave_line_mode();
    }
    if (n <= 0) {
        input.ended = true;
        return false;
    }
    input.length = static_cast<std::size_t>(n);
    input.next = 0;
    return true;
}

}  // namespace

int input_getc() {
    if (input.next == input.length && (input.ended || !refill())) {
        return -1;
    }
    return static_cast<unsigned char>(input.bytes[input.next++]);
}

}  // namespace platform
