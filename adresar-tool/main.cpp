// adresar-tool: lets the address book's data in and out. It lists and searches the entries,
// answers a mail program's address query, exports and imports vCard and CSV, adds, edits and
// deletes entries (and the sender of a mail), and checks the data files. The address book
// itself is untouched: the same files, changed the same way.
#include <string>

#include "adresar-tool/command_line/command_line.h"
#include "adresar-tool/command_line/command_table.h"
#include "adresar-tool/commands/commands.h"
#include "adresar-tool/text/looked_at.h"
#include "adresar-tool/text/say.h"
#include "platform/folder.h"
#include "platform/text.h"

int main(int argc, char** argv) {
    platform::binary_standard_streams();
    const CommandLine line = read_command_line(platform::arguments(argc, argv));
    if (line.command == nullptr) {
        return line.status;
    }
    if (!line.folder.empty()) {
        const platform::FileResult changed = platform::change_folder(line.folder.c_str());
        if (!changed.ok) {
            tell("nelze přejít do složky " + platform::argument_utf8(line.folder) + ": " +
                 changed.reason);
            return exit_failure;
        }
        name_files_from(line.folder);
    }
    return line.command->runs.run(line.request);
}
