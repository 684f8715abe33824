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
    // Not cleared: a page of it is touched only when the stream gets that far.
    buffer = std::make_unique_for_overwrite<char[]>(stream_buffer_size);
    std::setvbuf(stream, buffer.get(), _IOFBF, stream_buffer_size);
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The permission bits a file of that name has, or those of a new file when it does not exist.
FileResult mode_of(const char* name, mode_t& mode) {
    struct stat st {};
    if (stat(name, &st) != 0) {
        mode = new_file_mode;
        return errno == ENOENT ? file_ok() : file_failure(FileStep::stat, name);
    }
    mode = st.st_mode & 0777;
    return file_ok();
}

// Where the file's content really lives: the end of a chain of symbolic links, and the
// permission bits it has (those of a new file when there is none). A name that cannot be
// looked at is a failure: replacing it blindly could turn a link into a file.
FileResult resolve(const char* name, std::string& target, mode_t& mode) {
    target = name;
    mode = new_file_mode;
    struct stat st {};
    if (lstat(name, &st) != 0) {
        return errno == ENOENT ? file_ok() : file_failure(FileStep::stat, name);
    }
    if (!S_ISLNK(st.st_mode)) {
        mode = st.st_mode & 0777;
        return file_ok();
    }
    char resolved[PATH_MAX];
    if (realpath(name, resolved) == nullptr) {
        return file_failure(FileStep::stat, name);
    }
    target = resolved;
    return mode_of(target.c_str(), mode);
}

// Gives the open file fd exactly the bits mode. A file someone else owns cannot be given
// them; where it already has them, it is left alone, so that a book shared by a group works.
FileResult set_mode(int fd, mode_t mode, const char* name) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return file_failure(FileStep::stat, name);
    }
    if ((st.st_mode & 0777) != mode && fchmod(fd, mode) != 0) {
        return file_failure(FileStep::mode, name);
    }
    return file_ok();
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

// Opens the temporary file, new. One that a crash left behind is removed first, once it is
// found there: most of the time there is none, and no call is made for it.
FileResult create_temporary(const std::string& name, mode_t mode, int& fd) {
    const auto create = [&] {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        return fd >= 0;
    };
    if (create()) {
        return file_ok();
    }
    if (errno != EEXIST) {
        return file_failure(FileStep::open, name.c_str());
    }
    if (unlink(name.c_str()) != 0 && errno != ENOENT) {
        return file_failure(FileStep::remove, name.c_str());
    }
    return create() ? file_ok() : file_failure(FileStep::open, name.c_str());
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
    const int fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, new_file_mode);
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

FileResult LockedFile::take_mode_of(const char* model) {
    return platform::take_mode_of(stream_, name_, model);
}

FileResult LockedFile::truncate() {
    if (std::fflush(stream_) != 0 || ftruncate(fileno(stream_), 0) != 0) {
        return file_failure(FileStep::write, name_);
    }
    // Unchecked, a failed move back would leave the writes at the old end, behind a hole.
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
        unlink(temporary_.c_str());
    }
}

FileResult Replacement::begin(const char* name, Buffering buffering) {
    mode_t mode = new_file_mode;
    FileResult resolved = resolve(name, target_, mode);
    if (!resolved.ok) {
        return resolved;
    }
    temporary_ = target_ + ".tmp";
    // Created with the final bits (or narrower, by the umask), so that the new content is never
    // more open than the file it replaces.
    int fd = -1;
    FileResult created = create_temporary(temporary_, mode, fd);
    if (!created.ok) {
        temporary_.clear();
        return created;
    }
    // The umask may have narrowed the bits, never widened them.
    if (fchmod(fd, mode) != 0) {
        FileResult r = file_failure(FileStep::mode, temporary_.c_str());
        close(fd);
        return r;
    }
    stream_ = fdopen(fd, "wb");
    if (stream_ == nullptr) {
        FileResult r = file_failure(FileStep::open, temporary_.c_str());
        close(fd);
        return r;
    }
    if (buffering == Buffering::stream) {
        set_buffer(stream_, buffer_);
    } else if (std::setvbuf(stream_, nullptr, _IONBF, 0) != 0) {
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
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return file_failure(FileStep::rename, target_.c_str());
    }
    temporary_.clear();
    // The rename is durable only once the folder is synced.
    return durable ? sync_folder(target_) : file_ok();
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

FileResult take_mode_of(std::FILE* stream, const char* name, const char* model) {
    mode_t mode = new_file_mode;
    FileResult looked = mode_of(model, mode);
    if (!looked.ok) {
        return looked;
    }
    return set_mode(fileno(stream), mode, name);
}

FileResult open_for_update(const char* name, std::FILE*& stream) {
    stream = nullptr;
    const int fd = ::open(name, O_RDWR | O_CREAT | O_CLOEXEC, new_file_mode);
    if (fd < 0) {
        return file_failure(FileStep::open, name);
    }
    stream = fdopen(fd, "r+b");
    if (stream == nullptr) {
        FileResult r = file_failure(FileStep::open, name);
        close(fd);
        return r;
    }
    return file_ok();
}

FileResult cut_stream(std::FILE* stream, std::int64_t length, const char* name) {
    errno = 0;
    if (std::fflush(stream) != 0 || ftruncate(fileno(stream), static_cast<off_t>(length)) != 0) {
        return file_failure(FileStep::write, name);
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
    if (fstat(fileno(stream), &st) != 0) {
        FileResult r = file_failure(FileStep::stat, name);
        std::fclose(stream);
        stream = nullptr;
        return r;
    }
    if (S_ISDIR(st.st_mode)) {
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
