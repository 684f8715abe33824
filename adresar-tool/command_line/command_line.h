// The tool's command line: which command it names, with that command's request, or what to do
// instead (the help, the version, a usage error).
#pragma once

#include <any>
#include <string>
#include <vector>

struct CommandSpec;

struct CommandLine {
    const CommandSpec* command = nullptr;  // null: nothing to run, the exit status is in status
    int status = 0;
    std::string folder;  // -C, as given; empty: the current folder
    std::any request;    // the command's own (commands/commands.h), for command->runs.run
};

// Reads the arguments (the program's name first). The help, the version and a usage error are
// written out here, and leave no command to run.
CommandLine read_command_line(const std::vector<std::string>& args);
