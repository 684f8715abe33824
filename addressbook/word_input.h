// Field words from standard input.
#pragma once

#include <cstddef>

// Reads one word the way the "%s" input conversion does: leading white space (spaces, tabs, line
// breaks) is skipped, then characters are taken up to the next white space. At most size - 1 of
// them are stored, followed by a terminator; the rest of a longer word is discarded, so the next
// word starts after it. The bytes after the terminator are left as they were.
// False, with field untouched, when standard input ends before a word begins.
bool read_word(char* field, std::size_t size);
