// The tool's command line: which command it names, with that command's options, or what to do
// instead (the help, the version, a usage error).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "formats/entry/contact.h"

enum class Command {
    list,
    find,
    mutt_query,
    export_,
    import,
    add,
    edit,
    del,
    add_email,
    sync,
    check,
    history,
    undo,
    restore
};

// The options as given, in the system's bytes (platform::argument_utf8 makes text of them).
struct Request {
    std::string folder;
    std::vector<std::string> words;
    std::string format;
    std::string output;
    std::string vdir;
    std::string separator;
    std::string charset;
    bool dry_run = false;
    std::vector<std::string> files;
    std::string slot;
    std::vector<std::string> sets;
    std::array<std::string, field_count> texts;
    std::array<bool, field_count> given{};  // add: the fields given, even as empty texts
    std::string prefer;
    std::string sync_folder;
    std::string change;  // history, restore: a change's number as given
    bool clear = false;
    bool force = false;
};

struct CommandLine {
    std::optional<Command> command;  // none: nothing to run, the exit status is in status
    int status = 0;
    Request request;
};

// Reads the arguments (the program's name first). The help, the version and a usage error are
// written out here, and leave no command to run.
CommandLine read_command_line(const std::vector<std::string>& args);
