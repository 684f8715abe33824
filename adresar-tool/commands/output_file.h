// Where a command's --output goes: standard output when none is named, else the file named,
// replaced whole at the end, or written into as it is where replacing it would do harm.
#pragma once

#include <cstdio>
#include <string>

#include "platform/files.h"

class OutputFile {
  public:
    // An empty path, or "-", is standard output.
    explicit OutputFile(const std::string& path) : path_(path) {}
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // False when the file cannot be begun, told.
    bool open();
    // Writes text and empties it; false once a write failed (told by close).
    bool write(std::string& text);
    // Puts the file in place; false, told, when any step failed.
    bool close();

  private:
    bool fail(const platform::FileResult& r);

    std::string path_;
    platform::Replacement replacement_;
    std::FILE* direct_ = nullptr;    // a device or a pipe, opened by its name and written into
    std::FILE* standard_ = nullptr;  // stdout or stderr: no --output, or one naming its file
    std::FILE* stream_ = nullptr;
    bool failed_ = false;
    int write_error_ = 0;
};
