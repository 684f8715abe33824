#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/files.h"

namespace platform {
namespace {

// Streams of a rewrite move whole files: a large buffer keeps the number of calls down. The C
// library takes the size only together with a buffer (given none, it keeps its own of a disk
// block), so the buffer is the owner's and must outlive the stream.
constexpr std::size_t stream_buffer_size = 1 << 16;

void set_buffer(std::FILE* stream, std::unique_ptr<char[]>& buffer) {
    buffer = std::make_unique<char[]>(stream_buffer_size);
    std::setvbuf(stream, buffer.get(), _IOFBF, stream_buffer_size);
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the file's content really lives: the end of a chain of symbolic links.
std::string resolve(const char* name) {
    struct stat st {};
    if (lstat(name, &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(name, resolved) != nullptr) {
            return resolved;
        }
    }
    return name;
}

// Syncs the folder that holds file, so that the file's new name is on the disk; a failure is
// reported for the file, which is what the user knows.
FileResult sync_folder(const std::string& file) {
    const std::string folder = folder_of(file);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return file_failure(FileStep::open, folder.c_str());
    }
    const bool synced = fsync(fd) == 0;
    FileResult result = synced ? file_ok() : file_failure(FileStep::sync, file.c_str());
    close(fd);
    return result;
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
    r.reason = errno != 0 ? std::strerror(errno) : "unknown error";
    return r;
}

// ---- LockedFile ---------------------------------------------------------------------------

LockedFile::~LockedFile() {
    if (stream_ != nullptr) {
        std::fclose(stream_);  // closing the last descriptor releases the lock
    }
}

FileResult LockedFile::open(const char* name) {
    name_ = name;
    const int fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return file_failure(FileStep::open, name);
    }
    // flock locks belong to the open file description: unlike record locks, they do not vanish
    // when another descriptor of the same file is closed.
    int locked = 0;
    do {
        locked = flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        FileResult r = file_failure(FileStep::lock, name);
        close(fd);
        return r;
    }
    stream_ = fdopen(fd, "r+b");
    if (stream_ == nullptr) {
        FileResult r = file_failure(FileStep::open, name);
        close(fd);
        return r;
    }
    set_buffer(stream_, buffer_);
    return file_ok();
}

FileResult LockedFile::truncate() {
    if (std::fflush(stream_) != 0 || ftruncate(fileno(stream_), 0) != 0) {
        return file_failure(FileStep::write, name_);
    }
    std::rewind(stream_);
    return file_ok();
}

// ---- Replacement --------------------------------------------------------------------------

Replacement::~Replacement() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
    }
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
    }
}

FileResult Replacement::begin(const char* name) {
    target_ = resolve(name);
    temporary_ = target_ + ".tmp";
    if (unlink(temporary_.c_str()) != 0 && errno != ENOENT) {
        FileResult r = file_failure(FileStep::remove, temporary_.c_str());
        temporary_.clear();
        return r;
    }
    struct stat st {};
    const bool exists = stat(target_.c_str(), &st) == 0;
    const mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
        FileResult r = file_failure(FileStep::open, temporary_.c_str());
        temporary_.clear();
        return r;
    }
    // The umask narrowed the bits of the new file; an existing file's bits are kept exactly.
    if (exists && fchmod(fd, mode) != 0) {
        FileResult r = file_failure(FileStep::write, temporary_.c_str());
        close(fd);
        return r;
    }
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
        FileResult r = file_failure(FileStep::open, temporary_.c_str());
        close(fd);
        return r;
    }
    set_buffer(stream_, buffer_);
    return file_ok();
}

FileResult Replacement::commit() {
    FileResult synced = sync_stream(stream_, temporary_.c_str());
    if (!synced.ok) {
        return synced;
    }
    const int closed = std::fclose(stream_);
    stream_ = nullptr;
    if (closed != 0) {
        return file_failure(FileStep::close, temporary_.c_str());
    }
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return file_failure(FileStep::rename, target_.c_str());
    }
    temporary_.clear();
    // The rename is durable only once the folder is synced.
    return sync_folder(target_);
}

// ---- Single steps -------------------------------------------------------------------------

FileResult sync_stream(std::FILE* stream, const char* name) {
    errno = 0;
    if (std::fflush(stream) != 0 || std::ferror(stream)) {
        return file_failure(FileStep::write, name);
    }
    if (fsync(fileno(stream)) != 0) {
        return file_failure(FileStep::sync, name);
    }
    return file_ok();
}

FileResult open_for_reading(const char* name, std::FILE*& stream) {
    stream = std::fopen(name, "rb");
    if (stream == nullptr) {
        return errno == ENOENT ? file_ok() : file_failure(FileStep::open, name);
    }
    // A folder opens for reading on POSIX and would show a nonsense size.
    struct stat st {};
    if (fstat(fileno(stream), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(stream);
        stream = nullptr;
        errno = EISDIR;
        return file_failure(FileStep::open, name);
    }
    // The stream keeps the C library's buffer of a disk block: a walk reads one record at a
    // time at its slot, and a rewrite reads many records per call, which bypass the buffer.
    return file_ok();
}

}  // namespace platform
