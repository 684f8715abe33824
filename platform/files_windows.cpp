// The file layer on Windows: the same guarantees as on POSIX systems, through the system's own
// calls. Streams stay the runtime's standard streams, opened on handles made here.
#include "platform/files_windows.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace platform {
namespace {

constexpr std::size_t stream_buffer_size = 1 << 16;

// The rewrite lock sits on a byte far beyond any content: Windows locks are mandatory, so a lock
// over the content would stop the rewrite's own writes through the stream.
constexpr DWORD lock_offset_high = 0x40000000;

}  // namespace

namespace windows {

unsigned int message_code_page = 852;

std::wstring wide(const char* name) {
    // UTF-8, which ASCII names are too; other bytes one character each.
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (size > 0) {
        std::wstring result(static_cast<std::size_t>(size), L'\0');
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, result.data(), size);
        result.pop_back();  // the terminator
        return result;
    }
    std::wstring result;
    for (const char* p = name; *p != '\0'; ++p) {
        result.push_back(static_cast<unsigned char>(*p));
    }
    return result;
}

// The system's message for code, in the code page of the program's messages, without the line
// break.
std::string system_message(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result;
    if (length > 0 && text != nullptr) {
        const int size =
            WideCharToMultiByte(message_code_page, 0, text, static_cast<int>(length), nullptr, 0,
                                message_code_page == CP_UTF8 ? nullptr : "?", nullptr);
        result.resize(static_cast<std::size_t>(size > 0 ? size : 0));
        if (size > 0) {
            WideCharToMultiByte(message_code_page, 0, text, static_cast<int>(length), result.data(),
                                size, message_code_page == CP_UTF8 ? nullptr : "?", nullptr);
        }
    }
    if (text != nullptr) {
        LocalFree(text);
    }
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == ' ' || result.back() == '.')) {
        result.pop_back();
    }
    if (result.empty()) {
        result = "error " + std::to_string(code);
    }
    return result;
}

FileResult windows_failure(FileStep step, const char* path, DWORD code) {
    FileResult r;
    r.ok = false;
    r.step = step;
    r.path = path;
    r.reason = system_message(code);
    return r;
}

}  // namespace windows

namespace {

using windows::system_message;
using windows::wide;
using windows::windows_failure;

// A standard stream on a handle; the stream owns the handle from then on.
std::FILE* stream_on(HANDLE handle, int flags, const char* mode) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, mode);
    if (stream == nullptr) {
        _close(fd);
        return nullptr;
    }
    std::setvbuf(stream, nullptr, _IOFBF, stream_buffer_size);
    return stream;
}

HANDLE handle_of(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// The rename class with flags (Windows 10 1809 on); the cross compiler's headers offer it only
// under a version test that can never hold.
constexpr auto file_rename_info_ex = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Renames from over to even while other processes hold to open (they go on reading the old
// content). False where the system does not offer it; the caller then falls back.
bool replace_open_file(const std::wstring& from, const std::wstring& to) {
    HANDLE h = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return false;
    }
    const std::size_t name_bytes = to.size() * sizeof(wchar_t);
    std::string buffer(sizeof(FILE_RENAME_INFO) + name_bytes, '\0');
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(name_bytes);
    std::memcpy(info->FileName, to.c_str(), name_bytes);
    const bool renamed = SetFileInformationByHandle(h, file_rename_info_ex, info,
                                                    static_cast<DWORD>(buffer.size())) != 0;
    if (renamed) {
        FlushFileBuffers(h);
    }
    CloseHandle(h);
    return renamed;
}

}  // namespace

FileResult file_ok() {
    return FileResult{};
}

FileResult file_failure(FileStep step, const char* path) {
    FileResult r;
    r.ok = false;
    r.step = step;
    r.path = path;
    r.reason = errno != 0 ? std::strerror(errno) : system_message(GetLastError());
    return r;
}

// ---- LockedFile ---------------------------------------------------------------------------

LockedFile::~LockedFile() {
    if (stream_ != nullptr) {
        std::fclose(stream_);  // closing the handle releases the lock
    }
}

FileResult LockedFile::open(const char* name) {
    name_ = name;
    HANDLE h = CreateFileW(wide(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return windows_failure(FileStep::open, name, GetLastError());
    }
    OVERLAPPED where{};
    where.OffsetHigh = lock_offset_high;
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &where)) {
        const DWORD code = GetLastError();
        CloseHandle(h);
        return windows_failure(FileStep::lock, name, code);
    }
    stream_ = stream_on(h, _O_RDWR, "r+b");
    if (stream_ == nullptr) {
        return file_failure(FileStep::open, name);
    }
    return file_ok();
}

// Windows files take the access rules of their folder; there are no permission bits to copy.
FileResult LockedFile::take_mode_of(const char*) {
    return file_ok();
}

FileResult LockedFile::truncate() {
    if (std::fflush(stream_) != 0 || _chsize_s(_fileno(stream_), 0) != 0) {
        return file_failure(FileStep::write, name_);
    }
    if (std::fseek(stream_, 0, SEEK_SET) != 0) {
        return file_failure(FileStep::seek, name_);
    }
    return file_ok();
}

// ---- Replacement --------------------------------------------------------------------------

Replacement::~Replacement() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
    if (!temporary_.empty()) {
        DeleteFileW(wide(temporary_.c_str()).c_str());
    }
}

FileResult Replacement::begin(const char* name, Buffering buffering) {
    target_ = name;
    temporary_ = target_ + ".tmp";
    const std::wstring temporary = wide(temporary_.c_str());
    if (!DeleteFileW(temporary.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) {
        FileResult r = windows_failure(FileStep::remove, temporary_.c_str(), GetLastError());
        temporary_.clear();
        return r;
    }
    HANDLE h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        FileResult r = windows_failure(FileStep::open, temporary_.c_str(), GetLastError());
        temporary_.clear();
        return r;
    }
    stream_ = stream_on(h, _O_WRONLY, "wb");
    if (stream_ == nullptr) {
        return file_failure(FileStep::open, temporary_.c_str());
    }
    if (buffering == Buffering::none && std::setvbuf(stream_, nullptr, _IONBF, 0) != 0) {
        return file_failure(FileStep::open, temporary_.c_str());
    }
    return file_ok();
}

FileResult Replacement::commit(bool durable) {
    if (durable) {
        FileResult synced = sync_stream(stream_, temporary_.c_str());
        if (!synced.ok) {
            return synced;
        }
    } else if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
        return file_failure(FileStep::write, temporary_.c_str());
    }
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (closed != 0) {
        return file_failure(FileStep::close, temporary_.c_str());
    }
    // One step. The rename with POSIX semantics also replaces a data file that a walk in another
    // window holds open; where the system lacks it (before Windows 10 1809, and Wine), the
    // plain replacing move, on the disk before it returns.
    const std::wstring from = wide(temporary_.c_str());
    const std::wstring to = wide(target_.c_str());
    if (!replace_open_file(from, to) &&
        !MoveFileExW(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return windows_failure(FileStep::rename, target_.c_str(), GetLastError());
    }
    temporary_.clear();
    return file_ok();
}

// ---- Single steps -------------------------------------------------------------------------

FileResult sync_stream(std::FILE* stream, const char* name) {
    errno = 0;
    if (std::fflush(stream) != 0 || std::ferror(stream)) {
        return file_failure(FileStep::write, name);
    }
    if (!FlushFileBuffers(handle_of(stream))) {
        return windows_failure(FileStep::sync, name, GetLastError());
    }
    return file_ok();
}

FileResult take_mode_of(std::FILE*, const char*, const char*) {
    return file_ok();
}

FileResult open_for_update(const char* name, std::FILE*& stream) {
    stream = nullptr;
    HANDLE h = CreateFileW(wide(name).c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return windows_failure(FileStep::open, name, GetLastError());
    }
    stream = stream_on(h, _O_RDWR, "r+b");
    if (stream == nullptr) {
        return file_failure(FileStep::open, name);
    }
    return file_ok();
}

FileResult cut_stream(std::FILE* stream, std::int64_t length, const char* name) {
    errno = 0;
    if (std::fflush(stream) != 0 || _chsize_s(_fileno(stream), length) != 0) {
        return file_failure(FileStep::write, name);
    }
    return file_ok();
}

FileResult open_for_reading(const char* name, std::FILE*& stream) {
    stream = nullptr;
    // Shared for writing and deleting, so that a walk in one window never stops a save in
    // another: the save replaces the file while the walk goes on reading the old one.
    HANDLE h = CreateFileW(wide(name).c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            return file_ok();
        }
        return windows_failure(FileStep::open, name, code);
    }
    stream = stream_on(h, _O_RDONLY, "rb");
    if (stream == nullptr) {
        return file_failure(FileStep::open, name);
    }
    return file_ok();
}

}  // namespace platform
