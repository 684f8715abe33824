// The file layer through the system: standard streams opened by files_posix.cpp or
// files_windows.cpp. Each call is the one standard stream call the book layer made before it had
// this interface, so that a trace of the system calls (the fault sweeps of tests/e2e) finds the
// same calls in the same order.
#include "platform/file_layer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>

namespace platform {
namespace {

class StreamFile : public File {
  public:
    StreamFile(std::string name, std::FILE* stream) : name_(std::move(name)), stream_(stream) {}
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    const char* name() const override { return name_.c_str(); }

    std::size_t read(void* into, std::size_t size, std::size_t count) override {
        errno = 0;
        const std::size_t got = std::fread(into, size, count, stream_);
        if (got < count && std::ferror(stream_) && !failure_) {
            failure_ = file_failure(FileStep::read, name());
        }
        return got;
    }

    std::size_t write(const void* from, std::size_t size, std::size_t count) override {
        errno = 0;
        const std::size_t put = std::fwrite(from, size, count, stream_);
        if (put < count && !failure_) {
            failure_ = file_failure(FileStep::write, name());
        }
        return put;
    }

    FileResult seek(std::int64_t offset) override {
        errno = 0;
        if (offset > LONG_MAX || std::fseek(stream_, static_cast<long>(offset), SEEK_SET) != 0) {
            return file_failure(FileStep::seek, name());
        }
        return file_ok();
    }

    // A tell, a seek to the end, a tell, and a seek back.
    FileResult size(std::int64_t& bytes) override {
        errno = 0;
        const long position = std::ftell(stream_);
        if (position < 0 || std::fseek(stream_, 0, SEEK_END) != 0) {
            return file_failure(FileStep::size, name());
        }
        const long end = std::ftell(stream_);
        const int saved = errno;
        if (std::fseek(stream_, position, SEEK_SET) != 0 || end < 0) {
            if (end < 0) {
                errno = saved;
            }
            return file_failure(FileStep::size, name());
        }
        bytes = end;
        return file_ok();
    }

    bool failed() const override { return stream_ != nullptr && std::ferror(stream_); }

    FileResult failure() const override {
        return failure_ ? *failure_ : file_failure(FileStep::write, name());
    }

    FileResult flush() override {
        errno = 0;
        if (std::fflush(stream_) != 0 || std::ferror(stream_)) {
            return file_failure(FileStep::write, name());
        }
        return file_ok();
    }

    FileResult sync() override { return sync_stream(stream_, name()); }

    FileResult cut(std::int64_t length) override { return cut_stream(stream_, length, name()); }

    FileResult take_mode_of(const char* model) override {
        return platform::take_mode_of(stream_, name(), model);
    }

    FileResult commit() override {
        errno = ENOTSUP;
        return file_failure(FileStep::rename, name());
    }

  protected:
    std::string name_;
    std::FILE* stream_;
    std::optional<FileResult> failure_;
};

// A file opened for reading or for update: the stream is this file's own.
class OwnStream : public StreamFile {
  public:
    using StreamFile::StreamFile;
    ~OwnStream() override {
        if (stream_ != nullptr) {
            std::fclose(stream_);
        }
    }
};

class Locked : public StreamFile {
  public:
    explicit Locked(std::string name) : StreamFile(std::move(name), nullptr) {}
    FileResult open() {
        FileResult r = file_.open(name_.c_str());
        stream_ = file_.stream();
        return r;
    }
    FileResult cut(std::int64_t length) override {
        return length == 0 ? file_.truncate() : StreamFile::cut(length);
    }
    FileResult take_mode_of(const char* model) override { return file_.take_mode_of(model); }

  private:
    LockedFile file_;
};

class Replacing : public StreamFile {
  public:
    Replacing() : StreamFile("", nullptr) {}
    FileResult begin(const char* target) {
        FileResult r = replacement_.begin(target);
        stream_ = replacement_.stream();
        name_ = replacement_.temporary_name();
        return r;
    }
    FileResult commit() override {
        FileResult r = replacement_.commit();
        stream_ = nullptr;  // closed by the commit, whatever it gave
        return r;
    }

  private:
    Replacement replacement_;
};

class SystemFiles : public Files {
  public:
    FileResult open_locked(const char* name, std::unique_ptr<File>& file) override {
        auto locked = std::make_unique<Locked>(name);
        FileResult r = locked->open();
        if (r.ok) {
            file = std::move(locked);
        }
        return r;
    }

    FileResult open_for_reading(const char* name, std::unique_ptr<File>& file) override {
        file.reset();
        std::FILE* stream = nullptr;
        FileResult r = platform::open_for_reading(name, stream);
        if (stream != nullptr) {
            file = std::make_unique<OwnStream>(name, stream);
        }
        return r;
    }

    FileResult open_for_update(const char* name, std::unique_ptr<File>& file) override {
        file.reset();
        std::FILE* stream = nullptr;
        FileResult r = platform::open_for_update(name, stream);
        if (stream != nullptr) {
            file = std::make_unique<OwnStream>(name, stream);
        }
        return r;
    }

    FileResult begin_replacement(const char* name, std::unique_ptr<File>& file) override {
        auto replacing = std::make_unique<Replacing>();
        FileResult r = replacing->begin(name);
        if (r.ok) {
            file = std::move(replacing);
        }
        return r;
    }

    std::int64_t now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
};

}  // namespace

Files& system_files() {
    static SystemFiles files;
    return files;
}

}  // namespace platform
