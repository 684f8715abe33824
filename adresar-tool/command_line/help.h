// The tool's help and each command's, made from the table of commands: the options in a
// column of 24 characters, on lines of at most 80.
#pragma once

#include <string>

#include "adresar-tool/command_line/command_table.h"

std::string tool_help();
std::string command_help(const CommandSpec& command);
