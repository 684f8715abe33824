// Files and folders named in the tool's messages where the tool looked for them. Under -C DIR
// the tool works in DIR: a name given relative to it, and the book's own files, are shown as
// DIR/name, the path the user finds them by from where the command was typed.
#pragma once

#include <string>
#include <string_view>

// The folder of -C, as given; empty (the default) when the tool works where it was started.
void name_files_from(std::string_view folder);

// The path as the user finds it, UTF-8: relative to the -C folder shown under it; absolute,
// or without -C, as it is.
std::string looked_at(std::string_view path);
