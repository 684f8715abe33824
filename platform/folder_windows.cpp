// Folders and whole files for the companion tool on Windows. Names are UTF-8.
#include <direct.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "platform/files_windows.h"
#include "platform/folder.h"

namespace platform {

using windows::wide;
using windows::windows_failure;

std::FILE* open_stream(const std::string& path, const char* mode) {
    return _wfopen(wide(path.c_str()).c_str(), wide(mode).c_str());
}

FileResult change_folder(const char* path) {
    if (!SetCurrentDirectoryW(wide(path).c_str())) {
        return windows_failure(FileStep::open, path, GetLastError());
    }
    return file_ok();
}

bool is_folder(const char* path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

FileResult list_folder(const char* path, const std::function<void(const std::string&)>& each) {
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW((wide(path) + L"\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) {
        return windows_failure(FileStep::open, path, GetLastError());
    }
    do {
        const int size =
            WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, nullptr, 0, nullptr, nullptr);
        std::string name(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, name.data(), size, nullptr, nullptr);
        name.pop_back();
        if (name != "." && name != "..") {
            each(name);
        }
    } while (FindNextFileW(h, &found));
    const DWORD code = GetLastError();
    FindClose(h);
    return code == ERROR_NO_MORE_FILES ? file_ok() : windows_failure(FileStep::read, path, code);
}

FileResult file_facts(const char* path, FileFacts& facts) {
    facts = FileFacts{};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data)) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            return file_ok();
        }
        return windows_failure(FileStep::stat, path, code);
    }
    facts.exists = true;
    facts.regular = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    facts.size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return file_ok();
}

FileResult read_small_file(const char* path, std::size_t limit, std::string& content,
                           bool& too_big) {
    content.clear();
    too_big = false;
    std::FILE* f = open_stream(path, "rb");
    if (f == nullptr) {
        return file_failure(FileStep::open, path);
    }
    char buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (content.size() + got > limit) {
            too_big = true;
            break;
        }
        content.append(buffer, got);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    return failed ? file_failure(FileStep::read, path) : file_ok();
}

// ---- FolderWriter -------------------------------------------------------------------------

FolderWriter::FolderWriter(std::string folder) : folder_(std::move(folder)) {}

FolderWriter::~FolderWriter() {
    for (const std::string& name : pending_) {
        DeleteFileW(wide((path(name) + ".tmp").c_str()).c_str());
    }
}

std::string FolderWriter::path(const std::string& name) const {
    return folder_ + "\\" + name;
}

FileResult FolderWriter::put(const std::string& name, std::string_view content) {
    const std::string temporary = path(name) + ".tmp";
    HANDLE h = CreateFileW(wide(temporary.c_str()).c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return windows_failure(FileStep::open, temporary.c_str(), GetLastError());
    }
    pending_.push_back(name);
    DWORD written = 0;
    const bool wrote =
        WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) &&
        written == content.size();
    const DWORD write_code = GetLastError();
    const bool flushed = wrote && FlushFileBuffers(h);
    const DWORD flush_code = GetLastError();
    CloseHandle(h);
    if (!wrote) {
        return windows_failure(FileStep::write, temporary.c_str(), write_code);
    }
    if (!flushed) {
        return windows_failure(FileStep::sync, temporary.c_str(), flush_code);
    }
    return file_ok();
}

FileResult FolderWriter::remove(const std::string& name) {
    const std::string p = path(name);
    if (!DeleteFileW(wide(p.c_str()).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        return windows_failure(FileStep::remove, p.c_str(), GetLastError());
    }
    return file_ok();
}

FileResult FolderWriter::commit() {
    while (!pending_.empty()) {
        const std::string final_path = path(pending_.back());
        if (!MoveFileExW(wide((final_path + ".tmp").c_str()).c_str(),
                         wide(final_path.c_str()).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return windows_failure(FileStep::rename, final_path.c_str(), GetLastError());
        }
        pending_.pop_back();
    }
    return file_ok();
}

}  // namespace platform
