// The user's text editor, for the companion tool's edit: a private file to edit, the editor
// started on it and waited for, and whether a person answers at standard input.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"

namespace platform {

// A file in a new folder that only its owner can enter (0700, the file 0600; on Windows the
// user's own temporary folder, whose access rules are the user's), removed with its folder when
// this is destroyed.
class EditFile {
  public:
    EditFile() = default;
    EditFile(const EditFile&) = delete;
    EditFile& operator=(const EditFile&) = delete;
    ~EditFile();

    // Creates the folder and the file name in it, holding content (the editor's bytes).
    FileResult create(const std::string& name, std::string_view content);
    // The file's whole content as the editor left it.
    FileResult read(std::string& content) const;
    const std::string& path() const { return path_; }

  private:
    std::string folder_;
    std::string path_;
};

// UTF-8 text as the editor's file holds it: in the terminal's character set (the locale's, UTF-8
// in the C and POSIX locales) on POSIX systems, UTF-8 with a byte order mark on Windows. A
// character the character set lacks becomes "?"; exact tells whether none did.
std::string editor_bytes(std::string_view utf8, bool& exact);
// The way back. False when some bytes are no character of that character set (they become "?").
bool editor_text(std::string_view bytes, std::string& utf8);

// How an editor run ended.
struct EditorRun {
    bool ok = false;     // started, and ended with status 0
    std::string editor;  // the command that was run
    std::string why;     // when not ok: the reason, in Czech
};

// Starts the user's editor on path and waits for it: on POSIX systems $VISUAL, else $EDITOR,
// else editor, else vi, each as the shell runs it (a value with arguments works), the path
// given last as an argument of its own; on Windows %VISUAL%, else %EDITOR%, else notepad.
EditorRun run_editor(const std::string& path);

// True when standard input is a terminal (a person can answer a question there).
bool input_is_terminal();

// Reads one line from standard input, without its line break; false at its end.
bool read_answer(std::string& line);

}  // namespace platform
