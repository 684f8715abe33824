// The tool's command line: the arguments read (argument_parser), then the help, the version or
// a usage error written, or the command handed on. A cheap parser of the tool's own rather
// than a library's: a mail program starts the tool on every address completion, and a
// command-line library's set-up (and the standard streams it brought in) was most of what a
// short run cost beyond the work itself.
#include "adresar-tool/command_line/command_line.h"

#include <string>
#include <string_view>
#include <utility>

#include "adresar-tool/command_line/argument_parser.h"
#include "adresar-tool/command_line/command_table.h"
#include "adresar-tool/command_line/completion.h"
#include "adresar-tool/command_line/help.h"
#include "adresar-tool/commands/commands.h"
#include "adresar-tool/text/say.h"

#ifndef ADRESAR_VERSION
#define ADRESAR_VERSION "0"
#endif

namespace {

int written(std::string_view text) {
    say(text);
    return finish_output() ? exit_ok : exit_failure;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args) {
    CommandLine line;
    // Hidden: the shell completion the build installs (completion.h).
    if (args.size() == 3 && args[1] == "--completion") {
        const std::string script = completion_script(args[2]);
        if (script.empty()) {
            tell("--completion chce bash nebo zsh");
            line.status = exit_failure;
        } else {
            line.status = written(script);
        }
        return line;
    }
    ParsedArguments parsed = parse_arguments(args);
    switch (parsed.asked) {
        case Asked::run:
            line.command = parsed.command;
            line.folder = std::move(parsed.folder);
            line.request = std::move(parsed.request);
            break;
        case Asked::help:
            line.status =
                written(parsed.command != nullptr ? command_help(*parsed.command) : tool_help());
            break;
        case Asked::version:
            line.status = written("adresar-tool " ADRESAR_VERSION "\n");
            break;
        case Asked::usage_error:
            tell(parsed.error);
            tell(std::string("nápovědu vypíše: adresar-tool ") +
                 (parsed.help_for != nullptr ? parsed.help_for->name + std::string(" ") : "") +
                 "--help");
            line.status = exit_failure;
            break;
    }
    return line;
}
