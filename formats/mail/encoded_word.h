// RFC 2047 encoded words ("=?UTF-8?Q?Ji=C5=99=C3=AD?="), the way a header says text beyond
// ASCII: one word found and its text taken out of Q or B, still in the word's character set.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct EncodedWord {
    std::string_view charset;  // as written, without an RFC 2231 language ("UTF-8" of "UTF-8*cs")
    std::string bytes;         // the encoded text decoded, in that character set
    std::size_t length = 0;    // of the whole word as written
};

// True when an encoded word starts at text[at]: "=?", a charset (with "*language" after it or
// not), "?", Q or B in either case, "?", text without "?" or white space, "?=". Its parts go into
// word. A B text with a character outside base64 is no encoded word.
bool encoded_word_at(std::string_view text, std::size_t at, EncodedWord& word);
