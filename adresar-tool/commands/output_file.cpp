#include "adresar-tool/commands/output_file.h"

#include <cerrno>
#include <cstring>

#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/say.h"
#include "platform/folder.h"

OutputFile::~OutputFile() {
    if (direct_ != nullptr) {
        std::fclose(direct_);
    }
}

bool OutputFile::open() {
    if (path_.empty() || path_ == "-") {  // "-" as import reads "-": standard output
        standard_ = stdout;
        stream_ = stdout;
        return true;
    }
    // /dev/stdout with the output redirected to a file (> or >>) names that file: written
    // through the stream the shell opened, it keeps what came before and after the command.
    standard_ = platform::standard_stream_into(path_.c_str());
    if (standard_ != nullptr) {
        std::fflush(standard_);
        stream_ = standard_;
        return true;
    }
    platform::FileFacts facts;
    const platform::FileResult looked = platform::file_facts(path_.c_str(), facts);
    if (!looked.ok) {
        return fail(looked);
    }
    if (facts.exists && !facts.regular) {
        // A device or a pipe (/dev/stdout, a FIFO) is written into as it is: a file renamed
        // over its name would take its place.
        direct_ = platform::open_stream(path_, "wb");
        if (direct_ == nullptr) {
            return fail(platform::file_failure(platform::FileStep::open, path_.c_str()));
        }
        std::setvbuf(direct_, nullptr, _IONBF, 0);
        stream_ = direct_;
        return true;
    }
    // The callers gather their text into blocks: a stream buffer on top would only copy it.
    platform::FileResult begun =
        replacement_.begin(path_.c_str(), platform::Replacement::Buffering::none);
    if (!begun.ok) {
        return fail(begun);
    }
    stream_ = replacement_.stream();
    return true;
}

bool OutputFile::write(std::string& text) {
    if (!failed_ && !text.empty() &&
        std::fwrite(text.data(), 1, text.size(), stream_) != text.size()) {
        failed_ = true;
        write_error_ = errno;
    }
    text.clear();
    return !failed_;
}

bool OutputFile::close() {
    if (standard_ != nullptr) {
        if (failed_ || std::fflush(standard_) != 0) {
            const char* which = standard_ == stderr ? "chybový výstup" : "standardní výstup";
            tell(std::string("nelze zapsat na ") + which + ": " +
                 std::strerror(failed_ ? write_error_ : errno));
            return false;
        }
        return true;
    }
    if (direct_ != nullptr) {
        const bool closed = std::fclose(direct_) == 0;
        direct_ = nullptr;
        if (closed && !failed_) {
            return true;
        }
        if (failed_) {
            errno = write_error_;
        }
        return fail(platform::file_failure(platform::FileStep::write, path_.c_str()));
    }
    if (failed_) {
        errno = write_error_;
        return fail(
            platform::file_failure(platform::FileStep::write, replacement_.temporary_name()));
    }
    // Replaced in one step; not forced to the disk: an output is a copy, the book is safe.
    const platform::FileResult committed = replacement_.commit(false);
    return committed.ok || fail(committed);
}

bool OutputFile::fail(const platform::FileResult& r) {
    tell("nelze zapsat " + looked_at(r.path) + ": " + r.reason);
    return false;
}
