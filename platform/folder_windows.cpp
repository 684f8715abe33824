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

std::FILE* standard_stream_into(const char*) {
    return nullptr;
}

FileResult change_folder(const char* path) {
    if (!SetCurrentDirectoryW(wide(path).c_str())) {
        return windows_failure(FileStep::open, path, GetLastError());
    }
    return file_ok();
}

bool is_absolute_path(std::string_view path) {
    const auto letter = [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    };
    return (!path.empty() && (path.front() == '/' || path.front() == '\\')) ||
           (path.size() >= 2 && letter(path[0]) && path[1] == ':');  // a drive's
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
    // Opened without access to its content, so that a file another program writes can be
    // looked at too.
    const HANDLE h =
        CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) {
            return file_ok();
        }
        return windows_failure(FileStep::stat, path, code);
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool got = GetFileInformationByHandle(h, &info);
    const DWORD code = GetLastError();
    CloseHandle(h);
    if (!got) {
        return windows_failure(FileStep::stat, path, code);
    }
    facts.exists = true;
    facts.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    facts.size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // 100-nanosecond intervals.
    const std::uint64_t written =
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
        info.ftLastWriteTime.dwLowDateTime;
    facts.mtime_ns = static_cast<std::int64_t>(written) * 100;
    facts.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return file_ok();
}

FileResult make_private_folder(const char* path, bool& created) {
    created = false;
    if (is_folder(path)) {
        return file_ok();
    }
    // The new folder takes the access rules of its parent, as the book's files do.
    if (!CreateDirectoryW(wide(path).c_str(), nullptr)) {
        return windows_failure(FileStep::open, path, GetLastError());
    }
    created = true;
    return file_ok();
}

FileResult absolute_path(const char* path, std::string& absolute) {
    wchar_t buffer[32768];
    const DWORD length = GetFullPathNameW(wide(path).c_str(), 32768, buffer, nullptr);
    if (length == 0 || length >= 32768) {
        return windows_failure(FileStep::stat, path, GetLastError());
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    absolute.assign(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(length), absolute.data(), size,
                        nullptr, nullptr);
    return file_ok();
}

// The full path is made from the names alone, whether they exist or not.
FileResult absolute_path_of_missing(const char* path, std::string& absolute) {
    return absolute_path(path, absolute);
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
