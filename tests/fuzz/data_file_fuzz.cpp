// The walk through an arbitrary data file: any size, any bytes.
//
// Input: a mode byte, then the file's bytes. Mode bit 0 clear: the bytes are "adresar.dat" as
// they are, and the walk moves Down through every entry. Mode bit 0 set: the next four bytes
// (little-endian) are the length of a hole put in the middle of the file, which makes files of
// up to 4 GB without writing them (a sparse file); the walk then goes a few entries down, wraps
// up past slot 1 to the last entries and back.
//
// The file is written in a folder of its own, opened as a browse opens it, and walked with
// keys from a script. The entry display goes to a buffer that is checked and then dropped.
//
// What must hold: the walk reaches min(size / 323, 32,767) - 1 entries; every slot it shows is
// read whole (no failure is reported), and its display is the ten
// labels in order, each field's text no longer than the field, its bytes the slot's own bytes,
// with no control character.
#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "addressbook/menu.h"
#include "addressbook/walk.h"
#include "book/book.h"
#include "helpers/helpers.h"
#include "platform/console.h"

polozka cur_pol{};
std::int8_t last_key = 0;

namespace {

std::string screen;
std::vector<std::uint8_t> script;  // the keys of the walk
std::size_t next_key = 0;
bool keys_ran_out = false;

// A broken invariant: the line that found it, then the crash that makes libFuzzer keep the input.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

// Checks one entry display at the start of `shown` against the record's bytes; returns its end.
std::size_t check_display(const std::string& shown, std::size_t at, const std::uint8_t* rec) {
    for (const field_info& field : fields) {
        const std::size_t label = std::strlen(field.label);
        check(shown.compare(at, label, field.label) == 0);
        at += label;
        const std::size_t eol = shown.find('\n', at);
        check(eol != std::string::npos);
        const std::size_t length = eol - at;
        check(length <= field.size);
        for (std::size_t i = 0; i < length; ++i) {
            const auto c = static_cast<std::uint8_t>(shown[at + i]);
            const std::uint8_t stored = rec[field.offset + i];
            check(stored != 0);
            check(c >= 0x20 && c != 0x7F);
            check(c == stored || c == '?');
        }
        // The text ends at the terminator or at the field's end.
        check(length == field.size || rec[field.offset + length] == 0);
        at = eol + 1;
    }
    return at;
}

bool write_all(int fd, const std::uint8_t* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n <= 0) {
            return false;
        }
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

char folder[] = "/tmp/adresar-fuzz-XXXXXX";

void remove_own_folder() {
    unlink(data_file_name);
    chdir("/");
    rmdir(folder);
}

// The folder of the fuzzing run, entered once and removed when the run ends.
void enter_own_folder() {
    static bool entered = false;
    if (!entered) {
        check(mkdtemp(folder) != nullptr);
        check(chdir(folder) == 0);
        std::atexit(remove_own_folder);
        entered = true;
    }
}

}  // namespace

// ---- The console, as the walk sees it ----------------------------------------------------

void platform::console_print(const char* format, ...) {
    char text[4096];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    check(n >= 0 && static_cast<std::size_t>(n) < sizeof text);
    screen.append(text, static_cast<std::size_t>(n));
}

std::uint8_t read_key() {
    if (next_key < script.size()) {
        return script[next_key++];
    }
    keys_ran_out = true;  // the walk asked for more keys than the script has
    return 27;
}

bool platform::console_read_failed() {
    return false;
}

// ---- The target ---------------------------------------------------------------------------

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    enter_own_folder();
    const bool sparse = (data[0] & 1) != 0;
    ++data;
    --size;
    std::uint64_t hole = 0;
    if (sparse) {
        if (size < 4) {
            return 0;
        }
        hole = static_cast<std::uint64_t>(data[0]) | static_cast<std::uint64_t>(data[1]) << 8 |
               static_cast<std::uint64_t>(data[2]) << 16 |
               static_cast<std::uint64_t>(data[3]) << 24;
        data += 4;
        size -= 4;
    }

    // The file: the first half of the bytes, the hole, the second half.
    const std::size_t half = size / 2;
    const int fd = open(data_file_name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    check(fd >= 0);
    check(write_all(fd, data, half));
    check(lseek(fd, static_cast<off_t>(half + hole), SEEK_SET) >= 0);
    check(write_all(fd, data + half, size - half));
    if (hole > 0 && size == half) {
        check(ftruncate(fd, static_cast<off_t>(half + hole)) == 0);
    }
    check(close(fd) == 0);
    const std::uint64_t file_bytes = size + hole;
    auto byte_at = [&](std::uint64_t offset) -> std::uint8_t {
        if (offset < half) {
            return data[offset];
        }
        return offset < half + hole ? 0 : data[offset - hole];
    };

    SlotReader f;
    std::int16_t last = -1;
    screen.clear();
    const bool opened = open_walk(f, last);
    check(opened && f.exists());
    const std::uint64_t slots = file_bytes / record_size;
    const std::int64_t reach = slots > 32767 ? 32767 : static_cast<std::int64_t>(slots);
    check(last == reach - 1);

    // The slots the walk is expected to show, and the keys that take it there.
    script.clear();
    next_key = 0;
    keys_ran_out = false;
    std::vector<std::int32_t> expected;
    if (last > 0) {
        std::int32_t position = 1;
        expected.push_back(position);
        auto press = [&](std::uint8_t key, int times) {
            for (int i = 0; i < times; ++i) {
                script.push_back(key);
                position += key == 80 ? 1 : -1;
                position = position < 1 ? last : (position > last ? 1 : position);
                expected.push_back(position);
            }
        };
        if (!sparse) {
            press(80, last - 1);  // Down through every entry
        } else {
            press(80, 3);
            press(72, 8);  // Up past slot 1 to the last entries
            press(80, 5);
        }
        script.push_back(27);
        std::int16_t position_at_end = 0;
        check(walk_entries(f, last, false, position_at_end) == WalkEnd::esc);
        check(!keys_ran_out && next_key == script.size());
    }
    f.close();

    // Every display, in order, is the expected slot's.
    std::size_t at = 0;
    std::uint8_t rec[record_size];
    for (const std::int32_t n : expected) {
        for (std::size_t i = 0; i < record_size; ++i) {
            rec[i] = byte_at(static_cast<std::uint64_t>(n) * record_size + i);
        }
        at = check_display(screen, at, rec);
    }
    check(at == screen.size());  // nothing else was printed: no failure was reported
    return 0;
}
