// Text in the forms of Unicode other than UTF-8 that address books write (UTF-16 and UTF-32, of
// either byte order, with a byte order mark or without one), told from its first bytes and turned
// into UTF-8 a piece at a time, and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

enum class UnitForm : std::uint8_t { utf8, utf16le, utf16be, utf32le, utf32be };

// The bytes the form of text can be told from: a byte order mark of UTF-32 has four.
inline constexpr std::size_t unit_form_bytes = 4;

// The form of a text from its first bytes (unit_form_bytes of them, or all it has): a byte order
// mark's; else UTF-32 or UTF-16 where its first character, one below U+0100 as every format's
// first is ("B" of BEGIN:VCARD, a column's name), has the zero bytes of that form (UTF-8 has
// none); else UTF-8.
UnitForm unit_form_of(std::string_view start);

// The name of a form for messages ("UTF-16LE").
std::string_view unit_form_name(UnitForm form);

// The bytes of one code unit of a form.
inline std::size_t unit_size(UnitForm form) {
    return form == UnitForm::utf8                                   ? 1
           : form == UnitForm::utf16le || form == UnitForm::utf16be ? 2
                                                                    : 4;
}

// UTF-16 or UTF-32 into UTF-8, fed a piece at a time (a unit or a surrogate pair may be split
// between pieces). A byte order mark stays in the text, as U+FEFF. strict: a unit that is no
// character (a lone surrogate, a value past U+10FFFF) stops the decoding; otherwise it becomes
// U+FFFD, as does an odd byte at the end.
class UnitDecoder {
  public:
    UnitDecoder(UnitForm form, bool strict) : form_(form), strict_(strict) {}

    // Appends piece's characters to out; false at a unit that is no character (strict), out
    // holding the text before it.
    bool decode(std::string_view piece, std::string& out);
    // The end of the text: false when it ends inside a unit or a surrogate pair (strict; else
    // U+FFFD is appended for it).
    bool finish(std::string& out);

  private:
    bool character(char32_t c, std::string& out);

    UnitForm form_;
    bool strict_;
    unsigned char held_[4] = {};  // the bytes of a unit begun in the piece before
    std::size_t held_size_ = 0;
    char32_t high_ = 0;  // a high surrogate waiting for its low one
};

// A whole text in a form as UTF-8; false, with out holding the text before it, at a unit that
// is no character or a unit left unfinished.
bool decode_units(std::string_view text, UnitForm form, std::string& out);

// UTF-8 text in a form again (U+FEFF and all); bytes that are no UTF-8 become U+FFFD.
std::string encode_units(std::string_view utf8, UnitForm form);
