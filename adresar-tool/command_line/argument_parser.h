// The tool's command line read with the C library's getopt_long: the tool's own options
// (-C DIR, --help, --version) before the command, then the command's options and arguments in
// any order, up to a "--" after which everything is an argument. What to do is returned, nothing
// is written: the help and the messages are the caller's.
#pragma once

#include <any>
#include <string>
#include <vector>

#include "adresar-tool/command_line/command_table.h"

enum class Asked { run, help, version, usage_error };

struct ParsedArguments {
    Asked asked = Asked::usage_error;
    // run: the command to run; help: the command whose help was asked for, null for the tool's.
    const CommandSpec* command = nullptr;
    std::string folder;  // -C, as given
    std::any request;    // run: the command's request, as its rows filled it
    std::string error;   // usage_error: what is wrong, in UTF-8
    // usage_error: the command whose options or arguments are wrong, whose help the hint
    // names; null: the tool's (its own options, no command or an unknown one).
    const CommandSpec* help_for = nullptr;
};

// args: the program's name first. An option's name must be given whole (getopt_long would
// take "--form" for "--format"), so that a name added later never changes what an older
// script's abbreviation meant.
ParsedArguments parse_arguments(const std::vector<std::string>& args);
