// A header's text as people read it: the one place where a field is unfolded, its encoded words
// decoded, its character sets converted to UTF-8 and its white space tidied.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/charsets.h"

// A field's body unfolded: each line break (CR LF, or LF alone) that a space or a tab follows is
// taken out, the space or tab kept.
std::string unfold(std::string_view body);

// Bytes of a header as written, without encoded words, as UTF-8. RFC 6532 lets a header carry
// UTF-8 as it is; a run of bytes beyond ASCII that is no UTF-8 is taken as windows-1250, the
// character set that Czech mail programs of old wrote there undeclared. Here and below, charsets
// converts the named character sets.
std::string utf8_of_raw(std::string_view bytes, const Charsets& charsets);

// Text as UTF-8 (a comment, the inside of a quoted string, an unstructured field): each encoded
// word decoded from its character set, wherever it stands; encoded words with nothing but white
// space between them joined, without it. An encoded word in a character set that is not known
// stays as it is written. The rest as utf8_of_raw takes it.
std::string decode_text(std::string_view text, const Charsets& charsets);

// A word of a phrase (a display name) as the address grammar reads it.
struct PhraseWord {
    enum class Kind { atom, quoted, dot };
    Kind kind = Kind::atom;
    std::string text;           // an atom as written; a quoted string's inside, quoted-pairs undone
    bool space_before = false;  // white space or a comment before it
};

// A phrase as UTF-8: the words with a space where the header had white space, an atom that is an
// encoded word decoded (and joined to an encoded word next to it), a quoted string's inside as
// decode_text takes it.
std::string decode_phrase(const std::vector<PhraseWord>& words, const Charsets& charsets);

// A name for people: each control character (C0, DEL, C1) and run of white space as one space,
// none at the ends; bytes that are no UTF-8 as U+FFFD.
std::string tidy_name(std::string_view utf8);
