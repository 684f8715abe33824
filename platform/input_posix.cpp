// Standard input for the field words. It has its own buffer, so that a line typed at the
// terminal is read with the terminal in its own line mode and the words after the one taken stay
// pending for the next read; the key reader, which reads the terminal itself, never sees them.
// A line typed at the terminal reaches the program as text: the sequences that keys without a
// character send are taken out (typed_line.h), and the terminal's character set becomes code
// page 852.
#include "platform/input_posix.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/codepage_posix.h"
#include "platform/console.h"
#include "platform/terminal_posix.h"
#include "platform/typed_line.h"

namespace platform {
namespace {

struct InputBuffer {
    std::string bytes;  // code page 852; the program reads on from `next`
    std::size_t next = 0;
    // What is typed at the terminal, with the sequences of keys taken out.
    TypedLineFilter typed;
    // The first bytes of a character typed at a terminal that is converted from, whose last
    // bytes have not arrived yet.
    std::string partial;
    bool ended = false;
    // The end came from the terminal: the user typed it, and may type on after it.
    bool ended_at_terminal = false;
};

InputBuffer input;

// Reads what is there; -1 on an error, 0 at the end.
ssize_t read_some(bool from_terminal, char* raw, std::size_t size) {
    if (from_terminal) {
        posix::enter_line_mode();
    }
    ssize_t n = 0;
    do {
        n = read(0, raw, size);
    } while (n < 0 && errno == EINTR);
    if (from_terminal) {
        posix::leave_line_mode();
    }
    return n;
}

bool refill() {
    const bool from_terminal = posix::is_terminal(0);
    // What the user types at the terminal is in its character set; a pipe or a file passes on
    // its bytes unchanged.
    const posix::Codepage* codepage = from_terminal ? posix::terminal_codepage() : nullptr;
    input.bytes.clear();
    input.next = 0;
    for (;;) {
        char raw[4096];
        const ssize_t n = read_some(from_terminal, raw, sizeof raw);
        if (n <= 0) {
            input.ended = true;
            input.ended_at_terminal = from_terminal;
            input.typed.end();
            if (codepage != nullptr && !input.partial.empty()) {
                std::size_t used = 0;  // a character cut off by the end becomes "?"
                input.bytes = codepage->to_cp852(input.partial, used, true);
                input.partial.clear();
            }
            return !input.bytes.empty();
        }
        const std::string_view got(raw, static_cast<std::size_t>(n));
        if (!from_terminal) {
            input.bytes.assign(got);
            return true;
        }
        std::string text;
        input.typed.take(got, text);
        if (codepage == nullptr) {
            input.bytes = std::move(text);
            if (!input.bytes.empty()) {
                return true;
            }
            continue;  // nothing but keys: the line goes on
        }
        input.partial.append(text);
        std::size_t used = 0;
        input.bytes = codepage->to_cp852(input.partial, used, false);
        input.partial.erase(0, used);
        if (!input.bytes.empty()) {
            return true;
        }
    }
}

}  // namespace

int input_getc() {
    if (input.next == input.bytes.size() && (input.ended || !refill())) {
        return -1;
    }
    return static_cast<unsigned char>(input.bytes[input.next++]);
}

namespace posix {

void resume_after_typed_end() {
    if (input.ended && input.ended_at_terminal) {
        input.ended = false;
        input.ended_at_terminal = false;
    }
}

}  // namespace posix

}  // namespace platform
