#include "adresar-tool/text/looked_at.h"

#include "platform/folder.h"
#include "platform/text.h"

namespace {

std::string from_folder;  // UTF-8; empty: none

}  // namespace

void name_files_from(std::string_view folder) {
    from_folder = platform::argument_utf8(folder);
}

std::string looked_at(std::string_view path) {
    const std::string given = platform::argument_utf8(path);
    if (from_folder.empty() || platform::is_absolute_path(path)) {
        return given;
    }
    if (path == ".") {
        return from_folder;
    }
    const char last = from_folder.back();
    return from_folder + (last == '/' || last == '\\' ? "" : "/") + given;
}
