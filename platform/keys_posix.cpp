// Key input from the controlling terminal, one byte at a time, so that the reader never takes
// more than the key it returns: what follows stays queued for whoever reads next.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/codepage_posix.h"
#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/terminal_posix.h"

namespace platform {
namespace {

struct KeyReader {
    KeyDecoder decoder;
    bool charset_known = false;      // decoder.utf8 set from the terminal's character set
    std::deque<std::uint8_t> codes;  // decoded, not yet returned (a held second code, or keys
                                     // that arrived while the cursor position was awaited)
    std::chrono::steady_clock::time_point last_byte{};
    bool failed = false;
    bool awaiting_report = false;
    bool have_report = false;
    int report_row = 0;
    int report_column = 0;
};

KeyReader reader;

enum class ReadStatus { byte, timeout, failed };

// One byte from the terminal, waiting at most timeout_ms (-1: as long as it takes).
ReadStatus read_byte(int fd, int timeout_ms, std::uint8_t& byte) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, timeout_ms);
        if (ready < 0 && errno == EINTR) {
            continue;  // a signal (a resized window, say) is no key
        }
        if (ready == 0) {
            return ReadStatus::timeout;
        }
        if (ready < 0) {
            return ReadStatus::failed;
        }
        const ssize_t n = read(fd, &byte, 1);
        if (n == 1) {
            return ReadStatus::byte;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        return ReadStatus::failed;  // end of file: the terminal hung up
    }
}

// The one code page 852 code of a character the terminal sent in its character set: "?" when
// code page 852 lacks it or the bytes are no character.
std::uint8_t character_code(const posix::Codepage& codepage, const DecodeResult& r) {
    std::size_t used = 0;
    const std::string code = codepage.to_cp852(
        std::string_view(reinterpret_cast<const char*>(r.codes), r.count), used, true);
    return code.size() == 1 ? static_cast<std::uint8_t>(code[0]) : '?';
}

void take(const DecodeResult& r) {
    switch (r.kind) {
        case DecodeKind::key:
            // A byte above 127 from a terminal with a single-byte character set other than code
            // page 852 is a character of that set. Two-code keys are codes of their own.
            if (const posix::Codepage* codepage = posix::terminal_codepage();
                codepage != nullptr && r.count == 1 && r.codes[0] >= 0x80) {
                reader.codes.push_back(character_code(*codepage, r));
                break;
            }
            reader.codes.insert(reader.codes.end(), r.codes, r.codes + r.count);
            break;
        case DecodeKind::text:
            if (const posix::Codepage* codepage = posix::terminal_codepage(); codepage != nullptr) {
                reader.codes.push_back(character_code(*codepage, r));
                break;
            }
            reader.codes.insert(reader.codes.end(), r.codes, r.codes + r.count);
            break;
        case DecodeKind::cursor_report:
            if (reader.awaiting_report && !reader.have_report) {
                reader.have_report = true;
                reader.report_row = r.row;
                reader.report_column = r.column;
            } else {
                reader.codes.insert(reader.codes.end(), r.codes, r.codes + r.count);
            }
            break;
        case DecodeKind::pending:
        case DecodeKind::ignored:
            break;
    }
}

void feed(std::uint8_t byte) {
    if (!reader.charset_known) {
        reader.charset_known = true;
        reader.decoder.utf8 = posix::terminal_speaks_utf8();
    }
    reader.last_byte = std::chrono::steady_clock::now();
    DecodeResult r = decode_byte(reader.decoder, byte);
    take(r);
    while (r.refeed) {
        r = decode_byte(reader.decoder, byte);
        take(r);
    }
}

// Milliseconds left before a started sequence counts as complete; -1 when none is started.
int gap_left_ms() {
    if (!decode_pending(reader.decoder)) {
        return -1;
    }
    const auto since = std::chrono::steady_clock::now() - reader.last_byte;
    const auto left =
        key_byte_gap_ms - std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Reads and decodes until done() holds, the wait of wait_ms is over (-1: no bound), or the
// terminal cannot be read; the caller looks at what arrived.
template <typename Done>
void pump(Done done, int wait_ms) {
    const int fd = posix::terminal_fd();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    while (!done()) {
        int timeout = gap_left_ms();
        if (wait_ms >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0 && timeout != 0) {
                return;
            }
            if (timeout < 0 || timeout > left) {
                timeout = static_cast<int>(left > 0 ? left : 0);
            }
        }
        std::uint8_t byte = 0;
        switch (read_byte(fd, timeout, byte)) {
            case ReadStatus::byte:
                feed(byte);
                break;
            case ReadStatus::timeout:
                if (gap_left_ms() == 0) {
                    take(decode_timeout(reader.decoder));
                }
                break;
            case ReadStatus::failed:
                take(decode_timeout(reader.decoder));
                return;
        }
    }
}

int pop_code() {
    const std::uint8_t code = reader.codes.front();
    reader.codes.pop_front();
    return code;
}

}  // namespace

int console_getch() {
    if (!reader.codes.empty()) {
        reader.failed = false;
        return pop_code();
    }
    if (!posix::enter_key_mode()) {
        reader.failed = true;
        return -1;
    }
    // A key decoded before the terminal failed is still delivered; the next read fails.
    pump([] { return !reader.codes.empty(); }, -1);
    if (reader.codes.empty()) {
        reader.failed = true;
        return -1;
    }
    reader.failed = false;
    return pop_code();
}

bool console_kbhit() {
    if (!reader.codes.empty()) {
        return true;
    }
    if (!posix::enter_key_mode()) {
        return false;
    }
    // Take what has arrived without waiting; a started sequence whose time is up is complete.
    const int fd = posix::terminal_fd();
    std::uint8_t byte = 0;
    while (reader.codes.empty() && read_byte(fd, 0, byte) == ReadStatus::byte) {
        feed(byte);
    }
    if (reader.codes.empty() && gap_left_ms() == 0) {
        take(decode_timeout(reader.decoder));
    }
    return !reader.codes.empty();
}

bool console_read_failed() {
    return reader.failed;
}

void console_keys_begin() {
    (void)posix::enter_key_mode();
}

namespace posix {

// Sends the cursor position query and waits up to wait_ms for the answer, which arrives among
// the key input: keys before it stay queued for console_getch().
bool query_cursor(int& column, int& row, int wait_ms) {
    if (!enter_key_mode()) {
        return false;
    }
    static const char query[] = "\x1b[6n";
    if (write(terminal_fd(), query, sizeof query - 1) != static_cast<ssize_t>(sizeof query - 1)) {
        return false;
    }
    reader.awaiting_report = true;
    reader.have_report = false;
    pump([] { return reader.have_report; }, wait_ms);
    reader.awaiting_report = false;
    if (!reader.have_report) {
        return false;
    }
    column = reader.report_column - 1;
    row = reader.report_row - 1;
    return true;
}

}  // namespace posix
}  // namespace platform
