// Shell completion for bash and zsh, made from the command table: the commands, their options
// and the options' values (the choices, files, folders), the slots for a command that takes
// one (from adresar-tool list, in the book -C names) and the field names of --set. Printed
// by the hidden "adresar-tool --completion bash|zsh"; the build writes both files with it,
// and make install and the package put them where the shells look.
#pragma once

#include <string>
#include <string_view>

// The script for that shell ("bash", "zsh"); empty for another.
std::string completion_script(std::string_view shell);
