// Folders and whole files for the companion tool: the folder it works in, the files of a vdir
// (one card a file), and what it checks about the data files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace platform {

// Opens a file named on the command line (see arguments()) as a standard stream; null when it
// cannot be opened, with errno set.
std::FILE* open_stream(const std::string& path, const char* mode);

// stdout or stderr when that stream already writes into the regular file path names
// (/dev/stdout or /proc/self/fd/1 with the output redirected to a file, or the file by its own
// name); null otherwise, and always on Windows, which has no names for its streams. An output
// named so is to be written through that stream: a new file renamed over it would drop what the
// stream wrote before and writes after, and the file opened anew would be cut to nothing.
std::FILE* standard_stream_into(const char* path);

// Makes path the current folder, as the tool's -C does.
FileResult change_folder(const char* path);

// True when path does not depend on the current folder ("/x"; on Windows also "C:\x", "\x").
// (A Windows "C:x" is taken as such too: it names the drive.)
bool is_absolute_path(std::string_view path);

// True when path names a folder.
bool is_folder(const char* path);

// Makes path a folder that only its owner can enter (0700) when there is none; its parent must
// exist. created tells whether it was made.
FileResult make_private_folder(const char* path, bool& created);

// The absolute path of an existing file or folder, symbolic links resolved.
FileResult absolute_path(const char* path, std::string& absolute);

// The absolute path a missing file or folder would have: that of the part of path that exists,
// as absolute_path gives it, and the names after it as given ("." left out, ".." taking off the
// name before it). The same path absolute_path gives once it is made.
FileResult absolute_path_of_missing(const char* path, std::string& absolute);

// Calls each(name) for every entry of the folder but . and .., in no particular order.
FileResult list_folder(const char* path, const std::function<void(const std::string&)>& each);

// What the check of the data files needs to know of one file.
struct FileFacts {
    bool exists = false;
    bool regular = false;
    std::int64_t size = 0;
    bool has_modes = false;     // false on Windows, where access rules belong to folders
    unsigned mode = 0;          // permission bits
    std::int64_t mtime_ns = 0;  // the last change of the content, in nanoseconds
    std::uint64_t inode = 0;    // the file's number on its file system (its index on Windows)
};
FileResult file_facts(const char* path, FileFacts& facts);

// The whole content of a small file; false with a result when it cannot be read.
FileResult read_small_file(const char* path, std::size_t limit, std::string& content,
                           bool& too_big);

// Replaces files in one folder, each whole: every file is written under a temporary name
// beside it (its name with ".tmp" added), all of them are synced to the disk together, and
// only then renamed over their names; the folder is synced last. A file is never seen
// half-written, and a crash leaves at most temporary files, which the next writer removes.
// New files are readable and writable by their owner alone.
class FolderWriter {
  public:
    explicit FolderWriter(std::string folder);
    FolderWriter(const FolderWriter&) = delete;
    FolderWriter& operator=(const FolderWriter&) = delete;
    ~FolderWriter();

    // Writes content as the new file name (a plain name, no folder).
    FileResult put(const std::string& name, std::string_view content);
    FileResult remove(const std::string& name);
    // Puts every file written so far in place.
    FileResult commit();

  private:
    std::string folder_;
    std::vector<std::string> pending_;  // names written and not yet renamed
    std::string path(const std::string& name) const;
};

}  // namespace platform
