// Folders and whole files for the companion tool on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/folder.h"

namespace platform {
namespace {

// Writes all of content to fd, however many calls it takes.
bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::FILE* open_stream(const std::string& path, const char* mode) {
    return std::fopen(path.c_str(), mode);
}

std::FILE* standard_stream_into(const char* path) {
    struct stat named {};
    if (stat(path, &named) != 0 || !S_ISREG(named.st_mode)) {
        return nullptr;
    }
    for (std::FILE* stream : {stdout, stderr}) {
        struct stat opened {};
        if (fstat(fileno(stream), &opened) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
            return stream;
        }
    }
    return nullptr;
}

FileResult change_folder(const char* path) {
    return chdir(path) == 0 ? file_ok() : file_failure(FileStep::open, path);
}

bool is_absolute_path(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

bool is_folder(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

FileResult make_private_folder(const char* path, bool& created) {
    created = false;
    if (is_folder(path)) {
        return file_ok();
    }
    if (mkdir(path, 0700) != 0) {
        return file_failure(FileStep::open, path);
    }
    created = true;
    // The umask may have narrowed the bits, never widened them; 0700 whatever it is.
    if (chmod(path, 0700) != 0) {
        return file_failure(FileStep::mode, path);
    }
    return file_ok();
}

FileResult absolute_path(const char* path, std::string& absolute) {
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) {
        return file_failure(FileStep::stat, path);
    }
    absolute = resolved;
    return file_ok();
}

FileResult absolute_path_of_missing(const char* path, std::string& absolute) {
    // Names are taken off the end until what is left, path[0, end), exists.
    const std::string whole = path;
    std::size_t end = whole.size();
    std::vector<std::string> missing;  // the last first
    char resolved[PATH_MAX];
    for (;;) {
        while (end > 1 && whole[end - 1] == '/') {
            --end;
        }
        const std::string existing = end == 0 ? std::string(".") : whole.substr(0, end);
        if (realpath(existing.c_str(), resolved) != nullptr) {
            break;
        }
        if (errno != ENOENT || existing == "/" || existing == ".") {
            return file_failure(FileStep::stat, path);
        }
        const std::size_t slash = whole.rfind('/', end - 1);
        const std::size_t name = slash == std::string::npos ? 0 : slash + 1;
        missing.push_back(whole.substr(name, end - name));
        end = slash == std::string::npos ? 0 : slash == 0 ? 1 : slash;
    }
    absolute = resolved;
    for (auto name = missing.rbegin(); name != missing.rend(); ++name) {
        if (*name == "." || name->empty()) {
            continue;
        }
        if (*name == "..") {
            const std::size_t slash = absolute.rfind('/');
            absolute.resize(slash == 0 ? 1 : slash);
            continue;
        }
        if (absolute.back() != '/') {
            absolute += '/';
        }
        absolute += *name;
    }
    return file_ok();
}

FileResult list_folder(const char* path, const std::function<void(const std::string&)>& each) {
    DIR* dir = opendir(path);
    if (dir == nullptr) {
        return file_failure(FileStep::open, path);
    }
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            each(name);
        }
        errno = 0;
    }
    FileResult result = errno == 0 ? file_ok() : file_failure(FileStep::read, path);
    closedir(dir);
    return result;
}

FileResult file_facts(const char* path, FileFacts& facts) {
    facts = FileFacts{};
    struct stat st {};
    if (stat(path, &st) != 0) {
        return errno == ENOENT ? file_ok() : file_failure(FileStep::stat, path);
    }
    facts.exists = true;
    facts.regular = S_ISREG(st.st_mode);
    facts.size = static_cast<std::int64_t>(st.st_size);
    facts.has_modes = true;
    facts.mode = st.st_mode & 0777;
    facts.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    facts.inode = static_cast<std::uint64_t>(st.st_ino);
    return file_ok();
}

FileResult read_small_file(const char* path, std::size_t limit, std::string& content,
                           bool& too_big) {
    content.clear();
    too_big = false;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return file_failure(FileStep::open, path);
    }
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            FileResult r = file_failure(FileStep::read, path);
            close(fd);
            return r;
        }
        if (n == 0) {
            break;
        }
        if (content.size() + static_cast<std::size_t>(n) > limit) {
            too_big = true;
            break;
        }
        content.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return file_ok();
}

// ---- FolderWriter -------------------------------------------------------------------------

FolderWriter::FolderWriter(std::string folder) : folder_(std::move(folder)) {}

FolderWriter::~FolderWriter() {
    for (const std::string& name : pending_) {
        unlink((path(name) + ".tmp").c_str());
    }
}

std::string FolderWriter::path(const std::string& name) const {
    return folder_ + "/" + name;
}

FileResult FolderWriter::put(const std::string& name, std::string_view content) {
    const std::string final_path = path(name);
    const std::string temporary = final_path + ".tmp";
    struct stat st {};
    const mode_t mode = stat(final_path.c_str(), &st) == 0 ? (st.st_mode & 0777) : new_file_mode;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) {
        return file_failure(FileStep::open, temporary.c_str());
    }
    pending_.push_back(name);
    if (fchmod(fd, mode) != 0) {
        FileResult r = file_failure(FileStep::mode, temporary.c_str());
        close(fd);
        return r;
    }
    if (!write_all(fd, content)) {
        FileResult r = file_failure(FileStep::write, temporary.c_str());
        close(fd);
        return r;
    }
#ifndef __linux__
    // Without syncfs, each file is synced on its own.
    if (fsync(fd) != 0) {
        FileResult r = file_failure(FileStep::sync, temporary.c_str());
        close(fd);
        return r;
    }
#endif
    if (close(fd) != 0) {
        return file_failure(FileStep::close, temporary.c_str());
    }
    return file_ok();
}

FileResult FolderWriter::remove(const std::string& name) {
    const std::string p = path(name);
    if (unlink(p.c_str()) != 0 && errno != ENOENT) {
        return file_failure(FileStep::remove, p.c_str());
    }
    return file_ok();
}

FileResult FolderWriter::commit() {
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        return file_failure(FileStep::open, folder_.c_str());
    }
#ifdef __linux__
    // One call puts every file written so far on the disk, where a sync for each of thousands
    // of small files would take minutes.
    if (!pending_.empty() && syncfs(dir) != 0) {
        FileResult r = file_failure(FileStep::sync, folder_.c_str());
        close(dir);
        return r;
    }
#endif
    while (!pending_.empty()) {
        const std::string final_path = path(pending_.back());
        if (std::rename((final_path + ".tmp").c_str(), final_path.c_str()) != 0) {
            FileResult r = file_failure(FileStep::rename, final_path.c_str());
            close(dir);
            return r;
        }
        pending_.pop_back();
    }
    FileResult result = fsync(dir) == 0 ? file_ok() : file_failure(FileStep::sync, folder_.c_str());
    close(dir);
    return result;
}

}  // namespace platform
