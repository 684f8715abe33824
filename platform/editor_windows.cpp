// The user's editor on Windows: a folder of its own in the user's temporary folder, the file in
// UTF-8 with a byte order mark (what Notepad reads and writes back as such), the editor started
// with the file's path quoted as its last argument.
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/editor.h"
#include "platform/files_windows.h"

namespace platform {
namespace {

constexpr std::size_t most_edited = 1 << 20;
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

std::string utf8_of(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                            size, nullptr, nullptr);
    }
    return out;
}

std::wstring editor_command() {
    for (const wchar_t* variable : {L"VISUAL", L"EDITOR"}) {
        const wchar_t* value = _wgetenv(variable);
        if (value != nullptr && value[0] != L'\0') {
            return value;
        }
    }
    return L"notepad";
}

FileResult failure(FileStep step, const std::wstring& path) {
    return windows::windows_failure(step, utf8_of(path).c_str(), GetLastError());
}

}  // namespace

EditFile::~EditFile() {
    if (folder_.empty()) {
        return;
    }
    const std::wstring folder = windows::wide(folder_.c_str());
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") {
                DeleteFileW((folder + L"\\" + name).c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

FileResult EditFile::create(const std::string& name, std::string_view content) {
    wchar_t root[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, root);
    if (length == 0 || length > MAX_PATH) {
        return failure(FileStep::open, L"%TEMP%");
    }
    std::wstring folder;
    for (unsigned attempt = 0;; ++attempt) {
        folder = std::wstring(root) + L"adresar-tool-" + std::to_wstring(GetCurrentProcessId()) +
                 L"-" + std::to_wstring(GetTickCount() + attempt);
        if (CreateDirectoryW(folder.c_str(), nullptr)) {
            break;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS || attempt == 100) {
            return failure(FileStep::open, folder);
        }
    }
    folder_ = utf8_of(folder);
    path_ = folder_ + "\\" + name;
    const HANDLE file = CreateFileW(windows::wide(path_.c_str()).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return windows::windows_failure(FileStep::open, path_.c_str(), GetLastError());
    }
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!wrote || written != content.size()) {
        return windows::windows_failure(FileStep::write, path_.c_str(), error);
    }
    return file_ok();
}

FileResult EditFile::read(std::string& content) const {
    content.clear();
    const HANDLE file =
        CreateFileW(windows::wide(path_.c_str()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return windows::windows_failure(FileStep::open, path_.c_str(), GetLastError());
    }
    char buffer[16384];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr) ||
            content.size() + got > most_edited) {
            const DWORD error = got > 0 ? ERROR_FILE_TOO_LARGE : GetLastError();
            CloseHandle(file);
            return windows::windows_failure(FileStep::read, path_.c_str(), error);
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, got);
    }
    CloseHandle(file);
    return file_ok();
}

std::string editor_bytes(std::string_view utf8, bool& exact) {
    exact = true;
    return std::string(byte_order_mark) + std::string(utf8);
}

bool editor_text(std::string_view bytes, std::string& utf8) {
    if (bytes.substr(0, byte_order_mark.size()) == byte_order_mark) {
        bytes.remove_prefix(byte_order_mark.size());
    }
    if (bytes.empty()) {
        utf8.clear();
        return true;
    }
    const int checked = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(),
                                            static_cast<int>(bytes.size()), nullptr, 0);
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) {
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                            size);
    }
    utf8 = utf8_of(wide);
    return checked > 0;
}

EditorRun run_editor(const std::string& path) {
    EditorRun run;
    const std::wstring command = editor_command();
    run.editor = utf8_of(command);
    // The value is a program with its arguments, as a command line has them; the path, which
    // has no quotes, is quoted whole as the last argument.
    std::wstring line = command + L" \"" + windows::wide(path.c_str()) + L"\"";
    std::fflush(stdout);
    std::fflush(stderr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        run.why = "editor nelze spustit: " + windows::system_message(GetLastError());
        return run;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    run.ok = code == 0;
    if (!run.ok) {
        run.why = "editor skončil s kódem " + std::to_string(code);
    }
    return run;
}

bool input_is_terminal() {
    return _isatty(_fileno(stdin)) != 0;
}

bool read_answer(std::string& line) {
    line.clear();
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, stdin) != nullptr) {
        line += buffer;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
    }
    return !line.empty();
}

}  // namespace platform
