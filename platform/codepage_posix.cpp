#include "platform/codepage_posix.h"

#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <memory>

namespace platform::posix {
namespace {

constexpr const char* cp852 = "CP852";
// 32-bit characters in a fixed byte order, without a byte order mark.
constexpr const char* wide = "UTF-32LE";
constexpr std::size_t wide_size = 4;
constexpr char wide_question[wide_size] = {'?', 0, 0, 0};

enum class Stop { end, invalid, incomplete };

// Runs text through cd, appending what comes out to out, until the text is used up or the
// conversion meets a sequence it cannot take. The text's start and length advance past what
// was converted.
Stop run(const Iconv& cd, const char*& text, std::size_t& left, std::string& out) {
    char buffer[1024];
    while (left > 0) {
        char* in = const_cast<char*>(text);  // iconv takes a non-const pointer; it only reads
        char* to = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t r = iconv(cd.get(), &in, &left, &to, &room);
        text = in;
        out.append(buffer, static_cast<std::size_t>(to - buffer));
        if (r != static_cast<std::size_t>(-1)) {
            continue;
        }
        if (errno == E2BIG) {
            continue;
        }
        return errno == EINVAL ? Stop::incomplete : Stop::invalid;
    }
    return Stop::end;
}

// Wide characters to a character set; each one it lacks becomes one question mark, counted in
// replaced when given.
void from_wide(const Iconv& cd, std::string_view text, std::string& out,
               std::size_t* replaced = nullptr) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (run(cd, next, left, out) != Stop::end) {
        out += '?';
        if (replaced != nullptr) {
            ++*replaced;
        }
        const std::size_t skip = left < wide_size ? left : wide_size;
        next += skip;
        left -= skip;
    }
    // Back to the initial shift state, for a character set that has shifts.
    char buffer[64];
    char* to = buffer;
    std::size_t room = sizeof buffer;
    if (iconv(cd.get(), nullptr, nullptr, &to, &room) != static_cast<std::size_t>(-1)) {
        out.append(buffer, static_cast<std::size_t>(to - buffer));
    }
}

std::string normalized(std::string_view name) {
    std::string n;
    for (const char c : name) {
        if (c == '-' || c == '_') {
            continue;
        }
        n += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return n;
}

bool is_cp852(std::string_view charset) {
    const std::string n = normalized(charset);
    return n == "CP852" || n == "IBM852" || n == "852" || n == "CSPCP852";
}

struct TerminalCharset {
    bool decided = false;
    bool utf8 = false;
    std::unique_ptr<Codepage> codepage;
};

TerminalCharset terminal;

// The locale name the environment asks for the character type, as setlocale reads it.
const char* requested_locale() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "";
}

// The locale's character type: its name and codeset, with the C library left in the C locale.
void read_locale(std::string& name, std::string& codeset) {
    // Where the name alone says it, the locale is not loaded (setlocale reads the alias file and
    // maps the locale's tables, a good part of a short command's run): no name is the C locale,
    // and a name that gives UTF-8 or code page 852 as its codeset speaks it, installed or not.
    const std::string_view asked = requested_locale();
    if (asked.empty() || asked == "C" || asked == "POSIX") {
        name = asked.empty() ? "C" : asked;
        return;
    }
    if (const std::string_view named = codeset_of_name(asked); is_utf8(named) || is_cp852(named)) {
        name = asked;
        codeset = named;
        return;
    }
    // Only the character type is taken, and only for the moment it is read: the C library
    // keeps working in the C locale, as the program's code page 852 bytes need.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string saved = current != nullptr ? current : "C";
    if (const char* installed = std::setlocale(LC_CTYPE, ""); installed != nullptr) {
        name = installed;
        codeset = nl_langinfo(CODESET);
    } else {
        // The locale is not installed, but its name still says what the terminal speaks.
        name = requested_locale();
        codeset = codeset_of_name(name);
    }
    std::setlocale(LC_CTYPE, saved.c_str());
}

void decide() {
    terminal.decided = true;
    std::string name;
    std::string codeset;
    read_locale(name, codeset);
    const std::string charset = conversion_charset(name, codeset);
    if (charset.empty()) {
        return;
    }
    auto codepage = std::make_unique<Codepage>(charset.c_str());
    if (!codepage->valid()) {
        return;  // a character set iconv does not know: the bytes pass unchanged
    }
    terminal.utf8 = is_utf8(charset);
    terminal.codepage = std::move(codepage);
}

}  // namespace

Iconv::Iconv(const char* to, const char* from) : handle_(iconv_open(to, from)) {}

Iconv::~Iconv() {
    if (valid()) {
        iconv_close(handle_);
    }
}

void Iconv::reset() const {
    if (valid()) {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
    }
}

Codepage::Codepage(const char* charset)
    : cp852_to_wide_(wide, cp852),
      wide_to_other_(charset, wide),
      other_to_wide_(wide, charset),
      wide_to_cp852_(cp852, wide) {}

bool Codepage::valid() const {
    return cp852_to_wide_.valid() && wide_to_other_.valid() && other_to_wide_.valid() &&
           wide_to_cp852_.valid();
}

std::string Codepage::from_cp852(std::string_view text) const {
    std::string wide_text;
    const char* next = text.data();
    std::size_t left = text.size();
    cp852_to_wide_.reset();
    while (run(cp852_to_wide_, next, left, wide_text) != Stop::end) {
        wide_text.append(wide_question, wide_size);  // every byte is a character of code page 852
        ++next;
        --left;
    }
    std::string out;
    from_wide(wide_to_other_, wide_text, out);
    return out;
}

std::string Codepage::to_cp852(std::string_view text, std::size_t& used, bool complete) const {
    std::string wide_text;
    const char* next = text.data();
    std::size_t left = text.size();
    for (;;) {
        const Stop stop = run(other_to_wide_, next, left, wide_text);
        if (stop == Stop::end) {
            break;
        }
        if (stop == Stop::incomplete) {
            if (!complete) {
                break;  // the rest of the character is still to come
            }
            wide_text.append(wide_question, wide_size);
            next += left;
            left = 0;
            other_to_wide_.reset();
            break;
        }
        wide_text.append(wide_question, wide_size);  // a byte that starts no character
        ++next;
        --left;
    }
    used = static_cast<std::size_t>(next - text.data());
    std::string out;
    from_wide(wide_to_cp852_, wide_text, out);
    return out;
}

Recoder::Recoder(const char* to, const char* from) : from_(wide, from), to_(to, wide) {}

std::string Recoder::convert(std::string_view text, std::size_t* replaced) const {
    std::string wide_text;
    const char* next = text.data();
    std::size_t left = text.size();
    from_.reset();
    while (run(from_, next, left, wide_text) != Stop::end) {
        wide_text.append(wide_question, wide_size);  // a byte that starts no character
        if (replaced != nullptr) {
            ++*replaced;
        }
        ++next;
        --left;
        from_.reset();
    }
    std::string out;
    from_wide(to_, wide_text, out, replaced);
    return out;
}

std::string locale_codeset() {
    std::string name;
    std::string codeset;
    read_locale(name, codeset);
    return terminal_charset(name, codeset);
}

std::string terminal_charset(std::string_view locale, std::string_view codeset) {
    if (locale.empty() || locale == "C" || locale == "POSIX" || codeset.empty()) {
        return "UTF-8";
    }
    return std::string(codeset);
}

std::string conversion_charset(std::string_view locale, std::string_view codeset) {
    std::string charset = terminal_charset(locale, codeset);
    if (is_cp852(charset)) {
        return {};
    }
    return charset;
}

std::string_view codeset_of_name(std::string_view locale) {
    const std::size_t dot = locale.find('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    std::string_view codeset = locale.substr(dot + 1);
    return codeset.substr(0, codeset.find('@'));
}

bool is_utf8(std::string_view charset) {
    return normalized(charset) == "UTF8";
}

const Codepage* terminal_codepage() {
    if (!terminal.decided) {
        decide();
    }
    return terminal.codepage.get();
}

bool terminal_speaks_utf8() {
    return terminal_codepage() != nullptr && terminal.utf8;
}

}  // namespace platform::posix
