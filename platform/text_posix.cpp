// Text for people and named character sets on POSIX systems, through iconv.
#include <cerrno>
#include <cstdio>
#include <memory>

#include "base/cp852.h"
#include "platform/codepage_posix.h"
#include "platform/text.h"

namespace platform {
namespace {

// The locale's character set for people's text, decided once; null when it is UTF-8, the
// character set of the tool's own text, or names none.
struct PeopleCharset {
    std::unique_ptr<posix::Recoder> out;  // UTF-8 to the locale's character set
    std::unique_ptr<posix::Recoder> in;   // and back
};

const PeopleCharset& people() {
    static const PeopleCharset charset = [] {
        PeopleCharset c;
        const std::string codeset = posix::locale_codeset();
        if (codeset.empty() || posix::is_utf8(codeset)) {
            return c;
        }
        auto out = std::make_unique<posix::Recoder>(codeset.c_str(), "UTF-8");
        auto in = std::make_unique<posix::Recoder>("UTF-8", codeset.c_str());
        if (out->valid() && in->valid()) {
            c.out = std::move(out);
            c.in = std::move(in);
        }
        return c;
    }();
    return charset;
}

// The UTF-8 check of iconv, opened on the first text that is no UTF-8: opening a conversion
// loads the C library's module of 32-bit characters, which well-formed text does without.
const posix::Recoder& utf8_check() {
    static const posix::Recoder utf8("UTF-8", "UTF-8");
    return utf8;
}

// UTF-8 with each byte that is no character as "?".
std::string clean_utf8(std::string_view text) {
    if (valid_utf8(text)) {
        return std::string(text);
    }
    const posix::Recoder& utf8 = utf8_check();
    return utf8.valid() ? utf8.convert(text) : std::string(text);
}

}  // namespace

void binary_standard_streams() {}

std::vector<std::string> arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::string argument_utf8(std::string_view argument) {
    const PeopleCharset& c = people();
    return c.in ? c.in->convert(argument) : clean_utf8(argument);
}

bool argument_text(std::string_view argument, std::string& utf8) {
    const PeopleCharset& c = people();
    if (!c.in && valid_utf8(argument)) {
        utf8 = std::string(argument);
        return true;
    }
    const posix::Recoder& recoder = c.in ? *c.in : utf8_check();
    if (!recoder.valid()) {
        utf8 = std::string(argument);
        return true;
    }
    std::size_t replaced = 0;
    utf8 = recoder.convert(argument, &replaced);
    return replaced == 0;
}

bool write_for_people(bool to_error, std::string_view utf8) {
    std::FILE* stream = to_error ? stderr : stdout;
    const PeopleCharset& c = people();
    std::string converted;
    if (c.out) {
        converted = c.out->convert(utf8);
        utf8 = converted;
    }
    errno = 0;
    return std::fwrite(utf8.data(), 1, utf8.size(), stream) == utf8.size() && !std::ferror(stream);
}

bool decode_charset(std::string_view charset, std::string_view bytes, std::string& utf8) {
    // Cards name the same character set property after property: the last one is kept open.
    static std::string last_name;
    static std::unique_ptr<posix::Recoder> last;
    if (!last || charset != last_name) {
        last_name = charset;
        last = std::make_unique<posix::Recoder>("UTF-8", last_name.c_str());
    }
    if (!last->valid()) {
        return false;
    }
    utf8 = last->convert(bytes);
    return true;
}

bool encode_charset(std::string_view charset, std::string_view utf8, std::string& bytes) {
    static std::string last_name;
    static std::unique_ptr<posix::Recoder> last;
    if (!last || charset != last_name) {
        last_name = charset;
        last = std::make_unique<posix::Recoder>(last_name.c_str(), "UTF-8");
    }
    if (!last->valid()) {
        return false;
    }
    bytes = last->convert(utf8);
    return true;
}

}  // namespace platform
