// The tool's commands, their options and arguments, and what the help says of each: the one
// table that both the command line's parser and the help are made from.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "adresar-tool/command_line/command_line.h"

// Where a value goes in the request.
enum class Slot {
    words,
    format,
    output,
    vdir,
    separator,
    charset,
    dry_run,
    files,
    slot,
    sets,
    field,
    prefer,
    sync_folder,
    change,
    clear,
    force
};

struct OptionSpec {
    const char* name;   // without the leading "--"
    const char* value;  // the value's name in the help ("FORMAT"); null: a flag, with no value
    const char* help;   // null: the field's own description (Slot::field)
    Slot slot;
    std::size_t field = 0;           // Slot::field: which field
    bool repeatable = false;         // each value kept (--set), else a second one is a usage error
    const char* excludes = nullptr;  // an option that cannot be given with this one
};

// A command's argument that is no option: one, or one or more; or none or one when optional.
struct ArgumentSpec {
    const char* name;  // "WORD"
    const char* help;
    Slot slot;
    bool many;
    bool optional = false;
};

struct CommandSpec {
    Command command;
    const char* name;
    const char* description;
    const ArgumentSpec* argument;  // null: none
    std::span<const OptionSpec> options;
};

// The commands in the order the tool's help lists them, each at its Command's number.
std::span<const CommandSpec> command_specs();
const CommandSpec& command_spec(Command command);
// The command of that name; null for none.
const CommandSpec* command_named(std::string_view name);

// The tool's own options, in the help.
inline constexpr const char* help_option_help = "Vypíše nápovědu (i k příkazu)";
inline constexpr const char* version_option_help = "Vypíše verzi";
inline constexpr const char* folder_option_help = "Složka s adresar.dat (jinak aktuální)";
