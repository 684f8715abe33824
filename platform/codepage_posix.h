// The program's code page 852 on a terminal that speaks another character set. The console
// layer converts at the terminal boundary and only there: what the program writes to the
// terminal leaves it in the terminal's character set, and what the user types there reaches the
// program in code page 852. Files, pipes and everything inside the program stay code page 852.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::posix {

// One open iconv conversion, closed with its owner.
class Iconv {
  public:
    Iconv(const char* to, const char* from);
    ~Iconv();
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    [[nodiscard]] bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    [[nodiscard]] iconv_t get() const { return handle_; }
    // Back to the initial shift state, for a conversion that starts afresh.
    void reset() const;

  private:
    iconv_t handle_;
};

// Converts between code page 852 and one other character set, both ways, through 32-bit
// characters, so that a character one side lacks is told apart from bytes that are no character.
class Codepage {
  public:
    explicit Codepage(const char* charset);

    // False when iconv does not know the character set.
    [[nodiscard]] bool valid() const;

    // Code page 852 text in the other character set; a character it lacks becomes "?".
    [[nodiscard]] std::string from_cp852(std::string_view text) const;

    // Text in the other character set as code page 852. A character that code page 852 lacks
    // becomes "?", and so does each byte that starts no character. An incomplete character at
    // the end is left unconverted when more may follow (complete == false): `used` tells how many
    // bytes were taken. With complete == true it becomes "?" and `used` is the whole length.
    [[nodiscard]] std::string to_cp852(std::string_view text, std::size_t& used,
                                       bool complete) const;

  private:
    Iconv cp852_to_wide_;
    Iconv wide_to_other_;
    Iconv other_to_wide_;
    Iconv wide_to_cp852_;
};

// Converts text from one character set to another through 32-bit characters: a character the
// target lacks becomes "?", and so does each byte that starts no character in the source.
class Recoder {
  public:
    Recoder(const char* to, const char* from);
    [[nodiscard]] bool valid() const { return from_.valid() && to_.valid(); }
    // replaced, when given, counts the question marks put in.
    [[nodiscard]] std::string convert(std::string_view text, std::size_t* replaced = nullptr) const;

  private:
    Iconv from_;
    Iconv to_;
};

// The character set of the locale's character type, as the environment asks for it (a locale
// that is not installed still names its codeset), as terminal_charset() takes it. The C
// library stays in the C locale.
[[nodiscard]] std::string locale_codeset();

// The character set the terminal speaks, given the name of the locale's character type and its
// codeset. A locale that names none is taken as UTF-8: the C and POSIX locales, no locale at
// all (as over many ssh connections and in containers, where the terminal still speaks UTF-8),
// and a name without a codeset that is not installed. The address book and the tool both read
// the locale through here, so that they take the same bytes for the same characters.
[[nodiscard]] std::string terminal_charset(std::string_view locale, std::string_view codeset);

// The character set the terminal's text is converted to and from, given the name of the
// locale's character type and its codeset; empty when the bytes pass unchanged, where the
// terminal speaks code page 852 itself.
[[nodiscard]] std::string conversion_charset(std::string_view locale, std::string_view codeset);

// The codeset part of a locale name ("cs_CZ.UTF-8@euro" gives "UTF-8"); empty when it has none.
[[nodiscard]] std::string_view codeset_of_name(std::string_view locale);

// True for the names of UTF-8 ("UTF-8", "utf8").
[[nodiscard]] bool is_utf8(std::string_view charset);

// The conversion for the terminal, decided once from the locale's character type (LC_CTYPE
// only, so that numbers keep the full stop); nullptr when the terminal's bytes pass unchanged.
[[nodiscard]] const Codepage* terminal_codepage();

// True when the terminal's text is converted and the terminal speaks UTF-8.
[[nodiscard]] bool terminal_speaks_utf8();

}  // namespace platform::posix
