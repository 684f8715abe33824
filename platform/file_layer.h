// The files of the book's folder as one interface: what the book layer reads and writes, and
// nothing else. The system's implementation (system_files) stands on standard streams over the
// POSIX or Windows calls of files.h; a test puts one of its own in its place, which can fail
// any call or drop what was never synced, as a crash does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/files.h"

namespace platform {

// One open file: whole items read and written at a position that moves, as on a standard
// stream. A read or a write that fails keeps its failure (the step, the file, the system's
// reason) to be asked for.
class File {
  public:
    virtual ~File() = default;

    // The file's name as the messages give it (a replacement's is its temporary name).
    virtual const char* name() const = 0;
    // Up to count items of size bytes; fewer at the end or when the call fails (failed()).
    virtual std::size_t read(void* into, std::size_t size, std::size_t count) = 0;
    virtual std::size_t write(const void* from, std::size_t size, std::size_t count) = 0;
    // Puts the position offset bytes from the start.
    virtual FileResult seek(std::int64_t offset) = 0;
    // The length in bytes; the position is unchanged.
    virtual FileResult size(std::int64_t& bytes) = 0;
    // True when a read or a write failed; failure() tells which and why.
    virtual bool failed() const = 0;
    virtual FileResult failure() const = 0;
    // What was written, handed to the system (not yet on the disk).
    virtual FileResult flush() = 0;
    // What was written, flushed and on the disk.
    virtual FileResult sync() = 0;
    // Cuts the file to length bytes: the lock file and a file open for update.
    virtual FileResult cut(std::int64_t length) = 0;
    // The permission bits of the file model, or those of a new file when it does not exist.
    virtual FileResult take_mode_of(const char* model) = 0;
    // A replacement only: its content synced, renamed over the file it replaces in one step, the
    // folder synced. Until then the file replaced is untouched.
    virtual FileResult commit() = 0;
};

class Files {
  public:
    virtual ~Files() = default;

    // Opens name for reading and writing without emptying it (created, owner only, when
    // missing), under an exclusive lock held until the file is closed.
    virtual FileResult open_locked(const char* name, std::unique_ptr<File>& file) = 0;
    // Opens name for reading. A missing file is no failure: file is then null.
    virtual FileResult open_for_reading(const char* name, std::unique_ptr<File>& file) = 0;
    // Opens name for reading and writing without emptying it, created (owner only) when missing.
    virtual FileResult open_for_update(const char* name, std::unique_ptr<File>& file) = 0;
    // The new content of name, written to a temporary file beside it (see Replacement): the file
    // returned is that temporary file until its commit().
    virtual FileResult begin_replacement(const char* name, std::unique_ptr<File>& file) = 0;
    // The time now, in seconds since 1970 (UTC).
    virtual std::int64_t now() = 0;
};

// The files of the current folder, through the system.
Files& system_files();

}  // namespace platform
