// The file layer: what a rewrite of the data file needs beyond standard streams. Every step
// reports its failure as a value naming the step, the file and the system's own reason.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

enum class FileStep {
    open,
    read,
    write,
    sync,
    rename,
    lock,
    remove,
    close,
    seek,
    size,
    stat,
    mode
};

struct [[nodiscard]] FileResult {
    bool ok = true;
    FileStep step = FileStep::open;
    std::string path;
    std::string reason;  // the system's own text for the error
};

FileResult file_ok();
// The failure of step on path, with the reason the system gave for the last call.
FileResult file_failure(FileStep step, const char* path);

// A file opened for reading and writing without being emptied (created if missing, readable and
// writable by its owner alone), held under an exclusive lock that excludes every other rewrite in
// the folder until it is closed. The lock belongs to this open file, not to a process, so no other
// stream can release it.
class LockedFile {
  public:
    LockedFile() = default;
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    ~LockedFile();

    FileResult open(const char* name);
    // Gives the file the permission bits of the file model, or those of a new data file (owner
    // only) when model does not exist, so that it is never more open than the file it copies.
    FileResult take_mode_of(const char* model);
    // Empties the file in place (the lock stays on it) and puts the stream at its start.
    FileResult truncate();
    std::FILE* stream() const { return stream_; }

  private:
    std::FILE* stream_ = nullptr;
    const char* name_ = nullptr;
    std::unique_ptr<char[]> buffer_;  // the stream's buffer; it outlives the stream
};

// The new content of a file, written to a temporary file beside it and moved over it in one
// step. The file keeps its permission bits, and a new file is readable and writable by its owner
// alone; the temporary file has those bits from its creation on. Where the name is a symbolic
// link, the file the link points to is the one replaced. A temporary file that a crash left behind
// is removed first. Until commit() succeeds the file is untouched, and destroying an uncommitted
// replacement removes the temporary file.
class Replacement {
  public:
    // stream: a buffer of 64 KiB, for many small writes; none: each write goes straight to the
    // file, for a caller that gathers whole blocks itself.
    enum class Buffering { stream, none };

    Replacement() = default;
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement();

    FileResult begin(const char* name, Buffering buffering = Buffering::stream);
    std::FILE* stream() const { return stream_; }
    const char* temporary_name() const { return temporary_.c_str(); }
    // Syncs the new content, renames it over the file and syncs the folder. With durable false
    // (a copy of data kept elsewhere, such as an export), the rename alone: the file is still
    // replaced in one step, but a crash may lose it.
    FileResult commit(bool durable = true);

  private:
    std::FILE* stream_ = nullptr;
    std::string target_;
    std::string temporary_;
    std::unique_ptr<char[]> buffer_;  // the stream's buffer; it outlives the stream
};

// Flushes a stream and syncs its file to the disk. A failed sync is final: it is not retried.
FileResult sync_stream(std::FILE* stream, const char* name);

// Opens name for binary reading. A missing file is no failure: the stream is then null.
FileResult open_for_reading(const char* name, std::FILE*& stream);

// Opens name for binary reading and writing without emptying it, created (readable and writable
// by its owner alone) when missing: a file that grows by appends, changed only under the
// rewrite's lock.
FileResult open_for_update(const char* name, std::FILE*& stream);

// Cuts the file of stream (flushed first) to length bytes.
FileResult cut_stream(std::FILE* stream, std::int64_t length, const char* name);

// Gives the file of stream the permission bits of the file model, or those of a new file when
// model does not exist (on Windows, where a folder's rules apply, nothing).
FileResult take_mode_of(std::FILE* stream, const char* name, const char* model);

// The permission bits of a file that does not exist yet: readable and writable by its owner alone,
// for an address book holds personal data.
inline constexpr unsigned new_file_mode = 0600;

}  // namespace platform
