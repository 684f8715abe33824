// Text for people and named character sets on Windows. The command line comes as UTF-16 and
// is kept as UTF-8; text for people goes to the console as UTF-16, and elsewhere in the
// console's output code page.
// clang-format off
#include <windows.h>  // first: shellapi.h needs its types
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files_windows.h"
#include "platform/text.h"

namespace platform {
namespace {

std::string utf8_of(const wchar_t* text, int length) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    }
    return out;
}

std::wstring wide_of(std::string_view text, UINT code_page) {
    const int size =
        MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) {
        MultiByteToWideChar(code_page, 0, text.data(), static_cast<int>(text.size()), out.data(),
                            size);
    }
    return out;
}

// The code page of a character set's name, as cards and mail headers name them (with the
// aliases of Latin 1 and 2 that mail programs write); 0 when it is not known.
UINT code_page_of(std::string_view name) {
    std::string n;
    for (const char c : name) {
        if (c != '-' && c != '_') {
            n += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    struct Known {
        const char* name;
        UINT code_page;
    };
    static const Known known[] = {
        {"UTF8", CP_UTF8},
        {"USASCII", 20127},
        {"ASCII", 20127},
        {"ISO88591", 28591},
        {"LATIN1", 28591},
        {"ISO88592", 28592},
        {"LATIN2", 28592},
        {"WINDOWS1250", 1250},
        {"CP1250", 1250},
        {"WINDOWS1252", 1252},
        {"CP1252", 1252},
        {"CP852", 852},
        {"IBM852", 852},
        {"ISO885915", 28605},
        {"KOI8R", 20866},
        {"WINDOWS1251", 1251},
        {"CP1251", 1251},
        {"UTF16", 1200},
        {"L1", 28591},
        {"ISOLATIN1", 28591},
        {"CSISOLATIN1", 28591},
        {"ISOIR100", 28591},
        {"ISO88591:1987", 28591},
        {"L2", 28592},
        {"ISOLATIN2", 28592},
        {"CSISOLATIN2", 28592},
        {"ISOIR101", 28592},
        {"ISO88592:1987", 28592},
        {"XCP1250", 1250},
        {"US", 20127},
    };
    for (const Known& k : known) {
        if (n == k.name) {
            return k.code_page;
        }
    }
    return 0;
}

}  // namespace

void binary_standard_streams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    // The reasons of failed file steps come in UTF-8, the tool's own character set.
    windows::message_code_page = CP_UTF8;
}

std::vector<std::string> arguments(int argc, char** argv) {
    int count = 0;
    wchar_t** wide_args = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide_args == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(utf8_of(wide_args[i], -1));
        out.back().pop_back();  // the terminator
    }
    LocalFree(wide_args);
    return out;
}

std::string argument_utf8(std::string_view argument) {
    return std::string(argument);
}

bool argument_text(std::string_view argument, std::string& utf8) {
    utf8 = std::string(argument);  // taken from the wide command line: UTF-8 already
    return true;
}

bool write_for_people(bool to_error, std::string_view utf8) {
    std::FILE* stream = to_error ? stderr : stdout;
    HANDLE handle = GetStdHandle(to_error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    const std::wstring text = wide_of(utf8, CP_UTF8);
    if (GetConsoleMode(handle, &mode)) {
        std::fflush(stream);
        DWORD written = 0;
        return WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written,
                             nullptr) != 0;
    }
    UINT code_page = GetConsoleOutputCP();
    if (code_page == 0) {
        code_page = GetACP();
    }
    const BOOL utf8_out = code_page == CP_UTF8;
    const int size = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, utf8_out ? nullptr : "?", nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                            size, utf8_out ? nullptr : "?", nullptr);
    }
    errno = 0;
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
           !std::ferror(stream);
}

bool decode_charset(std::string_view charset, std::string_view bytes, std::string& utf8) {
    const UINT code_page = code_page_of(charset);
    if (code_page == 0) {
        return false;
    }
    const std::wstring text = wide_of(bytes, code_page);
    utf8 = utf8_of(text.data(), static_cast<int>(text.size()));
    return true;
}

bool encode_charset(std::string_view charset, std::string_view utf8, std::string& bytes) {
    const UINT code_page = code_page_of(charset);
    if (code_page == 0 || code_page == 1200) {
        return false;  // UTF-16 is no code page WideCharToMultiByte writes
    }
    if (code_page == CP_UTF8) {
        bytes.assign(utf8);
        return true;
    }
    const std::wstring text = wide_of(utf8, CP_UTF8);
    const int size = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, "?", nullptr);
    bytes.assign(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                            size, "?", nullptr);
    }
    return true;
}

}  // namespace platform
