// The tool's command line as getopt_long reads it, and the help made from the same table.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "adresar-tool/command_line/argument_parser.h"
#include "adresar-tool/command_line/command_table.h"
#include "adresar-tool/command_line/help.h"
#include "formats/entry/contact.h"

namespace {

void add_list(std::string& out, const char* name, const std::vector<std::string>& values) {
    if (values.empty()) {
        return;
    }
    out += ' ';
    out += name;
    out += '=';
    for (std::size_t i = 0; i < values.size(); ++i) {
        out += (i > 0 ? "|" : "") + values[i];
    }
}

void add_text(std::string& out, const char* name, const std::string& value) {
    if (!value.empty()) {
        out += ' ';
        out += name;
        out += '=';
        out += value;
    }
}

// What was read, in one line: "run find folder=dir words=a|b", "error: ...", "help export".
std::string described(const std::vector<std::string>& words) {
    std::vector<std::string> args{"adresar-tool"};
    args.insert(args.end(), words.begin(), words.end());
    const ParsedArguments p = parse_arguments(args);
    const char* command = p.command ? command_spec(*p.command).name : "-";
    switch (p.asked) {
        case Asked::usage_error:
            return "error: " + p.error;
        case Asked::version:
            return "version";
        case Asked::help:
            return std::string("help ") + command;
        case Asked::run:
            break;
    }
    const Request& r = p.request;
    std::string out = std::string("run ") + command;
    add_text(out, "folder", r.folder);
    add_list(out, "words", r.words);
    add_list(out, "files", r.files);
    add_text(out, "slot", r.slot);
    add_text(out, "sync", r.sync_folder);
    add_text(out, "format", r.format);
    add_text(out, "output", r.output);
    add_text(out, "vdir", r.vdir);
    add_text(out, "separator", r.separator);
    add_text(out, "charset", r.charset);
    add_text(out, "prefer", r.prefer);
    add_list(out, "set", r.sets);
    for (std::size_t i = 0; i < field_count; ++i) {
        if (r.given[i]) {
            out += ' ';
            out += field_names[i];
            out += "='" + r.texts[i] + "'";
        }
    }
    if (r.dry_run) {
        out += " dry-run";
    }
    return out;
}

struct Case {
    std::vector<std::string> args;
    std::string read;
};

void expect_read(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) {
            line += "[" + a + "]";
        }
        EXPECT_EQ(described(c.args), c.read) << line;
    }
}

TEST(CommandLine, OptionFormsAndPlaces) {
    expect_read({
        {{"-C", "dir", "list"}, "run list folder=dir"},
        {{"-Cdir", "list"}, "run list folder=dir"},
        {{"list", "-C", "dir"}, "run list folder=dir"},  // the tool's options after the command
        {{"find", "a", "-Cdir", "b"}, "run find folder=dir words=a|b"},
        {{"export", "--format=csv", "--separator", ";"}, "run export format=csv separator=;"},
        {{"export", "--output", "-"}, "run export output=-"},
        {{"edit", "3", "--set", "jmeno=X", "--set=url=", "--dry-run"},
         "run edit slot=3 set=jmeno=X|url= dry-run"},
        {{"edit", "--set", "jmeno=X", "3"}, "run edit slot=3 set=jmeno=X"},
        {{"import", "a.vcf", "--dry-run", "-", "--format", "csv"},
         "run import files=a.vcf|- format=csv dry-run"},
        {{"sync", "karty", "--prefer=book"}, "run sync sync=karty prefer=book"},
        {{"delete", "2", "--dry-run", "--dry-run"}, "run delete slot=2 dry-run"},
        // A value is the next argument whatever it looks like; "--name=" gives an empty one.
        {{"add", "--jmeno", "--dry-run"}, "run add jmeno='--dry-run'"},
        {{"add", "--jmeno=", "--prijmeni", "", "--dry-run"},
         "run add jmeno='' prijmeni='' dry-run"},
        {{"add", "--mobil=a=b"}, "run add mobil='a=b'"},
    });
}

TEST(CommandLine, EndOfOptions) {
    expect_read({
        {{"find", "--", "-x", "--help", "--version"}, "run find words=-x|--help|--version"},
        {{"find", "a", "--", "-C", "b"}, "run find words=a|-C|b"},
        {{"import", "--", "-"}, "run import files=-"},
        {{"-C", "dir", "--", "list"}, "run list folder=dir"},
        {{"list", "--"}, "run list"},
        // A dash and a digit are an argument: no option is a digit.
        {{"delete", "-1"}, "run delete slot=-1"},
        {{"find", "a", "-20", "-hx"}, "help find"},
        {{"find", "-5", "-C", "d", "-7"}, "run find folder=d words=-5|-7"},
        {{"-12"}, "error: neznámý příkaz: -12"},
        {{"find", "-1x"}, "run find words=-1x"},
        {{"find", "--"}, "error: chybí argument WORD"},
    });
}

TEST(CommandLine, HelpAndVersionWhereverTheyStand) {
    expect_read({
        {{"--help"}, "help -"},
        {{"-h", "export"}, "help export"},
        {{"--help", "list", "extra"}, "help list"},
        {{"edit", "--bogus", "-h"}, "help edit"},  // before a usage error
        {{"-C", "find", "--help"}, "help -"},      // "find" is the folder here
        {{"--help", "frobnicate"}, "help -"},
        {{"list", "extra", "--version"}, "version"},
        {{"--help", "--version"}, "version"},
        {{"-C", "--version"},
         "error: chybí příkaz: list, find, mutt-query, export, import, add, "
         "edit, delete, add-email, sync, check, history, undo nebo restore"},
    });
}

TEST(CommandLine, UsageErrors) {
    expect_read({
        {{},
         "error: chybí příkaz: list, find, mutt-query, export, import, add, edit, delete, "
         "add-email, sync, check, history, undo nebo restore"},
        {{"frobnicate"}, "error: neznámý příkaz: frobnicate"},
        {{"lis"}, "error: neznámý příkaz: lis"},
        {{"--bogus", "list"}, "error: neznámá volba: --bogus"},
        {{"-x", "list"}, "error: neznámá volba: -x"},
        {{"list", "-hx"}, "help list"},
        {{"find", "a", "--bogus=1"}, "error: neznámá volba: --bogus"},
        {{"find", "--dry-run", "a"}, "error: neznámá volba: --dry-run"},  // another command's
        // getopt_long's abbreviations are not taken.
        {{"export", "--form", "csv"}, "error: neznámá volba: --form"},
        {{"export", "--out=x"}, "error: neznámá volba: --out"},
        {{"--vers"}, "error: neznámá volba: --vers"},
        {{"export", "--form"}, "error: neznámá volba: --form"},
        {{"-C"}, "error: volbě chybí hodnota: -C"},
        {{"list", "-C"}, "error: volbě chybí hodnota: -C"},
        {{"export", "--format"}, "error: volbě chybí hodnota: --format"},
        {{"edit", "3", "--set"}, "error: volbě chybí hodnota: --set"},
        {{"delete", "1", "--dry-run=false"}, "error: volba nepřijímá hodnotu: --dry-run"},
        {{"--version=1"}, "error: volba nepřijímá hodnotu: --version"},
        {{"-C", "a", "list", "-C", "b"}, "error: volbu lze zadat jen jednou: -C"},
        {{"export", "--format", "csv", "--format=vcard4"},
         "error: volbu lze zadat jen jednou: --format"},
        {{"list", "extra"}, "error: nečekaný argument: extra"},
        {{"sync", "a", "b", "c"}, "error: nečekaný argument: b c"},
        {{"edit", "1", "--set", "x=y", "2"}, "error: nečekaný argument: 2"},
        {{"find"}, "error: chybí argument WORD"},
        {{"edit", "--dry-run"}, "error: chybí argument SLOT"},
        {{"import"}, "error: chybí argument FILE"},
        {{"sync"}, "error: chybí argument FOLDER"},
        {{"export", "--output", "a", "--vdir", "b"},
         "error: --output a --vdir nelze použít zároveň"},
        {{"export", "--vdir", "b", "--output", "a"},
         "error: --output a --vdir nelze použít zároveň"},
        // The first problem among the arguments is the one told.
        {{"find", "-x", "--bogus"}, "error: neznámá volba: -x"},
        {{"-C", "a", "-C", "b"}, "error: volbu lze zadat jen jednou: -C"},
    });
}

// On Windows the arguments come from the wide command line, UTF-8 always.
#ifndef _WIN32
TEST(CommandLine, TextThatIsNoUtf8IsShownAsQuestionMarks) {
    expect_read({
        {{"fr\xff"}, "error: neznámý příkaz: fr?"},
        {{"list", "--b\xff"}, "error: neznámá volba: --b?"},
        {{"list", "x\xff"}, "error: nečekaný argument: x?"},
    });
    // The values themselves are kept as given: the commands convert them.
    EXPECT_EQ(described({"find", "\xff"}), "run find words=\xff");
}
#endif

TEST(CommandLine, ScansAfterOneAnotherStartAfresh) {
    // getopt_long keeps its place between calls: a scan that stopped inside "-hx" or at an
    // error must not leak into the next parse.
    EXPECT_EQ(described({"list", "-hx"}), "help list");
    EXPECT_EQ(described({"-C"}), "error: volbě chybí hodnota: -C");
    EXPECT_EQ(described({"-Cdir", "find", "a"}), "run find folder=dir words=a");
    EXPECT_EQ(described({"find", "a"}), "run find words=a");
}

// Characters, not bytes: the texts are UTF-8.
std::size_t columns(const std::string& line) {
    std::size_t n = 0;
    for (const char c : line) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

void expect_layout(const std::string& help, const std::string& which) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(help.substr(start, end - start));
    }
    EXPECT_EQ(start, help.size()) << which << ": the last line has no line break";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_LE(columns(line), 80u) << which << ": " << line;
        if (!line.starts_with("  ") || line.starts_with("   ")) {
            continue;
        }
        // An option, an argument or a command: its text from column 24 on, on its line or,
        // after a name too long for the column, on the next.
        const bool text_here =
            line.size() > 24 && line.compare(22, 2, "  ") == 0 && line[24] != ' ';
        const std::string& text = text_here ? line : lines.at(i + 1);
        EXPECT_EQ(text.find_first_not_of(' ', text_here ? 22 : 0), 24u) << which << ": " << line;
    }
}

TEST(Help, EveryHelpKeepsItsColumnsWithinEightyCharacters) {
    const std::string tool = tool_help();
    expect_layout(tool, "the tool's help");
    EXPECT_NE(tool.find("Použití: adresar-tool [VOLBY] PŘÍKAZ\n"), std::string::npos);
    for (const CommandSpec& c : command_specs()) {
        const std::string help = command_help(c.command);
        expect_layout(help, c.name);
        EXPECT_NE(tool.find(std::string("\n  ") + c.name + " "), std::string::npos) << c.name;
        EXPECT_NE(help.find("Návratový kód: 0 úspěch"), std::string::npos) << c.name;
    }
}

TEST(Help, ACommandsHelpNamesEveryOptionItTakes) {
    for (const CommandSpec& c : command_specs()) {
        const std::string help = command_help(c.command);
        for (const OptionSpec& o : c.options) {
            std::string name = std::string("\n  --") + o.name;
            name += o.value != nullptr ? std::string(" ") + o.value : "";
            EXPECT_NE(help.find(name), std::string::npos) << c.name << ": " << o.name;
            // Each option the help names is one the command takes.
            std::vector<std::string> args{"adresar-tool", c.name, std::string("--") + o.name};
            if (o.value != nullptr) {
                args.emplace_back("x");
            }
            if (c.argument != nullptr) {
                args.emplace_back("1");
            }
            const ParsedArguments p = parse_arguments(args);
            EXPECT_EQ(p.asked, Asked::run) << c.name << ": " << o.name << ": " << p.error;
        }
    }
    EXPECT_NE(
        command_help(Command::add).find("  --mobil TEXT          Pole Mobil (nejvýš 148 znaků)\n"),
        std::string::npos);
}

}  // namespace
