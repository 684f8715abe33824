#include "addressbook/word_input.h"

#include "platform/console.h"

namespace {

bool is_space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

bool read_word(char* field, std::size_t size) {
    if (size == 0) {
        return false;  // no room even for the terminator
    }
    int c = platform::input_getc();
    while (c != -1 && is_space(c)) {
        c = platform::input_getc();
    }
    if (c == -1) {
        return false;
    }
    std::size_t length = 0;
    // The white space that ends the word is taken with it, as "%s" leaves it for the next
    // conversion, which skips it anyway.
    for (; c != -1 && !is_space(c); c = platform::input_getc()) {
        if (length + 1 < size) {
            field[length++] = static_cast<char>(c);
        }
    }
    field[length] = '\0';
    return true;
}
