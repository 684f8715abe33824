// The field-word reader on arbitrary standard input.
//
// Input: a size byte, then standard input. Size byte 0: the words go into the ten fields of a
// record in turn, with their real sizes, over and over; otherwise every word goes into a field
// of that many bytes. Each field is a heap block of exactly its size, so a write past its end is
// caught by AddressSanitizer.
//
// What must hold: the k-th read gives the k-th white-space-separated word of the input, cut to
// size - 1 bytes and terminated inside the field; the bytes after the terminator stay as they
// were; once the input has run out every read fails and leaves the field untouched.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "addressbook/word_input.h"
#include "base/polozka.h"
#include "platform/console.h"

namespace {

std::string_view stdin_bytes;
std::size_t stdin_next = 0;

// A broken invariant: the line that found it, then the crash that makes libFuzzer keep the input.
void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

bool white(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The next word of the input after `at`, found independently of the reader.
bool next_word(std::string_view in, std::size_t& at, std::string_view& word) {
    while (at < in.size() && white(static_cast<std::uint8_t>(in[at]))) {
        ++at;
    }
    if (at == in.size()) {
        return false;
    }
    const std::size_t start = at;
    while (at < in.size() && !white(static_cast<std::uint8_t>(in[at]))) {
        ++at;
    }
    word = in.substr(start, at - start);
    return true;
}

}  // namespace

// Standard input for the reader: the fuzz input, then its end for good.
int platform::input_getc() {
    if (stdin_next >= stdin_bytes.size()) {
        stdin_next = stdin_bytes.size() + 1;
        return -1;
    }
    return static_cast<unsigned char>(stdin_bytes[stdin_next++]);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t fixed_size = data[0];
    stdin_bytes = std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
    stdin_next = 0;

    std::size_t at = 0;
    bool ended = false;
    // Every word is read, and a few reads more after the end.
    for (std::size_t k = 0; !ended || k % 10 != 0; ++k) {
        const std::size_t field_size =
            fixed_size != 0 ? fixed_size : fields[k % std::size(fields)].size;
        const auto field = std::make_unique<char[]>(field_size);
        for (std::size_t i = 0; i < field_size; ++i) {
            field[i] = static_cast<char>(0xA5 ^ i ^ k);  // what the buffer held before
        }
        const auto before = std::make_unique<char[]>(field_size);
        std::memcpy(before.get(), field.get(), field_size);

        std::string_view word;
        const bool expected = !ended && next_word(stdin_bytes, at, word);
        const bool got = read_word(field.get(), field_size);
        check(got == expected);
        if (!got) {
            ended = true;
            check(std::memcmp(field.get(), before.get(), field_size) == 0);
            continue;
        }
        const std::size_t stored = word.size() < field_size - 1 ? word.size() : field_size - 1;
        check(std::memcmp(field.get(), word.data(), stored) == 0);
        check(field[stored] == '\0');
        check(std::memcmp(field.get() + stored + 1, before.get() + stored + 1,
                          field_size - stored - 1) == 0);
        // The reader takes the white space that ends a word with it, and nothing more.
        check(stdin_next == (at < stdin_bytes.size() ? at + 1 : stdin_bytes.size() + 1));
    }
    return 0;
}
