// The tool's command line as getopt_long reads it, and the help made from the same table.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "adresar-tool/command_line/argument_parser.h"
#include "adresar-tool/command_line/command_table.h"
#include "adresar-tool/command_line/help.h"
#include "adresar-tool/commands/commands.h"
#include "formats/entry/contact.h"

namespace {

// Runs argument lists through parse_arguments and compares a one-line reading of each result with
// the expected line. It also checks the help built by tool_help and command_help. The helpers at
// the top turn the typed request held in the parse result's std::any into " key=value" pieces, and
// each helper leaves out unset, empty or default values. described puts the program name in front
// of the words, returns early for errors, version and help, and for a run appends the folder and
// the request. The help tests check the layout (at most 80 columns, descriptions at column 24, a
// final line break), that every option in a command's table is named in its help and parses, and
// that value names are Czech. Here add_list joins values with '|', so words {"a", "b"} give "
// words=a|b".
void add_list(std::string& out, const char* name, const std::vector<std::string>& values) {
    // An empty list writes nothing, not even its name, so a request with no words or files leaves
    // no trace on the line.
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
    // Empty text counts as unset and is left out, which is why "--format=" or an empty charset
    // never shows.
    if (!value.empty()) {
        out += ' ';
        out += name;
        out += '=';
        out += value;
    }
}

const char* format_name(Format f) {
    // Index 0 is the enum's first value and maps to nullptr, so it is left out of the line. The
    // case "--format=vcard" reading as plain "run export" shows that vcard is that value. The
    // other names are looked up by enum position.
    const char* names[] = {nullptr, "vcard4", "csv", "ldif", "abook", "mutt", "google", "outlook"};
    return names[static_cast<int>(f)];
}

const char* sort_name(const std::optional<SortField>& f) {
    const char* names[] = {"prijmeni", "jmeno", "email", "psc"};
    // An unset sort gives nullptr and writes nothing. A set one is indexed in the same order as
    // the sort error lists the fields.
    return f ? names[static_cast<int>(*f)] : nullptr;
}

const char* format_name(InputFormat f) {
    // The first InputFormat value maps to nullptr, so an import without --format shows no format.
    const char* names[] = {nullptr, "vcard", "csv", "ldif", "abook", "mutt"};
    return names[static_cast<int>(f)];
}

const char* prefer_name(Prefer p) {
    // Any value other than book or folder, such as the one "--prefer=" leaves, gives nullptr and
    // is left out.
    return p == Prefer::book ? "book" : p == Prefer::folder ? "folder" : nullptr;
}

void add_name(std::string& out, const char* name, const char* value) {
    // A null pointer cannot build the std::string that add_text takes, so null is checked here and
    // means that nothing is written.
    if (value != nullptr) {
        add_text(out, name, value);
    }
}

// The typed request's values, in the order of the old one line: words, files, slot, sync,
// format, output, vdir, separator, charset, prefer, set, the fields, dry-run.
void add_dry_run(std::string& out, bool dry_run) {
    // Writes the word only when the flag is set, so a doubled --dry-run still shows once.
    out += dry_run ? " dry-run" : "";
}

void add_request(std::string& out, const FindRequest& r) {
    add_list(out, "words", r.words);
}

void add_request(std::string& out, const ImportRequest& r) {
    add_list(out, "files", r.files);
    add_name(out, "format", format_name(r.format));
    add_text(out, "charset", r.charset);
    add_dry_run(out, r.dry_run);
}

void add_request(std::string& out, const EditRequest& r) {
    add_text(out, "slot", r.slot);
    add_list(out, "set", r.sets);
    add_dry_run(out, r.dry_run);
}

void add_request(std::string& out, const DeleteRequest& r) {
    add_text(out, "slot", r.slot);
    add_dry_run(out, r.dry_run);
}

void add_request(std::string& out, const SyncRequest& r) {
    add_text(out, "sync", r.folder);
    add_name(out, "prefer", prefer_name(r.prefer));
    add_dry_run(out, r.dry_run);
}

void add_request(std::string& out, const ExportRequest& r) {
    add_name(out, "format", format_name(r.format));
    add_text(out, "output", r.output);
    add_text(out, "vdir", r.vdir);
    // An unset separator becomes empty text and is dropped. "tab" is stored as '\t', so the line
    // shows a real tab.
    add_text(out, "separator", r.separator ? std::string(1, *r.separator) : "");
    add_text(out, "charset", r.charset);
}

void add_request(std::string& out, const AddRequest& r) {
    // Walks every field by index and writes only those given. Values are quoted so that an empty
    // one or one holding '=' stays visible: "--jmeno=" gives " jmeno=''" and "--mobil=a=b" gives "
    // mobil='a=b'".
    for (std::size_t i = 0; i < field_count; ++i) {
        if (r.texts[i]) {
            out += ' ';
            out += field_names[i];
            out += "='" + *r.texts[i] + "'";
        }
    }
    add_dry_run(out, r.dry_run);
}

void add_request(std::string& out, const AddEmailRequest& r) {
    // Only the dry-run flag is shown for this request.
    add_dry_run(out, r.dry_run);
}

void add_request(std::string& out, const ListRequest& r) {
    add_name(out, "sort", sort_name(r.sort));
}

// The typed request's values, in the order of one line: words, files, slot, sync, format,
// output, vdir, separator, charset, prefer, set, the fields, dry-run.
template <typename... Requests>
std::string described_request(const std::any& request) {
    std::string out;
    // The pointer form of std::any_cast returns nullptr when the any holds some other type. So at
    // most one add_request runs, and an empty any, or a request of a type not listed, adds
    // nothing.
    const auto add_if_held = [&](const auto* held) {
        if (held != nullptr) {
            add_request(out, *held);
        }
    };
    (add_if_held(std::any_cast<Requests>(&request)), ...);
    return out;
}

// What was read, in one line: "run find folder=dir words=a|b", "error: ...", "help export".
std::string described(const std::vector<std::string>& words) {
    // parse_arguments reads the first element as the program name, as argv has it.
    std::vector<std::string> args{"adresar-tool"};
    args.insert(args.end(), words.begin(), words.end());
    const ParsedArguments p = parse_arguments(args);
    // With no command found, as with "--help" alone, the line shows "-".
    const char* command = p.command != nullptr ? p.command->name : "-";
    // Only a run goes on to show the folder and the request. Errors, version and help return here,
    // so their values never appear.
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
    std::string out = std::string("run ") + command;
    // The folder is empty, and so left out, unless -C gave one.
    add_text(out, "folder", p.folder);
    return out +
           described_request<FindRequest, ImportRequest, EditRequest, DeleteRequest, SyncRequest,
                             ExportRequest, AddRequest, AddEmailRequest, ListRequest>(p.request);
}

// Holds arguments without the program name and the expected reading. In the help-name test, read
// holds the command's name or "-".
struct Case {
    std::vector<std::string> args;
    std::string read;
};

void expect_read(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) {
            // Brackets mark each argument's bounds, so an empty argument shows as "[]" in a
            // failure message.
            line += "[" + a + "]";
        }
        EXPECT_EQ(described(c.args), c.read) << line;
    }
}

TEST(CommandLine, OptionFormsAndPlaces) {
    // -C works separated or attached, before the command, after it, or between its arguments. A
    // value follows "=" or is the next argument, even one that looks like an option or is a lone
    // "-".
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
    // After "--" every word is an argument, even --help. A dash followed by a digit is an argument
    // too, but a later "-hx" still asks for help. In "find --" nothing is left for the word.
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
        {{"find", "--"}, "error: chybí argument SLOVO"},
    });
}

TEST(CommandLine, HelpAndVersionWhereverTheyStand) {
    // Help and version are found anywhere and win over usage errors, and version wins over help.
    // In "-C --version" the option is taken as -C's value, so the command is missing.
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
         "error: chybí příkaz: list, find, mutt-query, export, show, qr, import, add, "
         "edit, delete, add-email, sync, check, history, undo, restore, duplicates nebo merge"},
    });
}

TEST(CommandLine, UsageErrors) {
    // Each case gives the Czech message parse_arguments sets. The last two show that scanning
    // stops at the first problem met, left to right.
    expect_read({
        {{},
         "error: chybí příkaz: list, find, mutt-query, export, show, qr, import, add, edit, "
         "delete, add-email, sync, check, history, undo, restore, duplicates nebo merge"},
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
        {{"find"}, "error: chybí argument SLOVO"},
        {{"edit", "--dry-run"}, "error: chybí argument POLOŽKA"},
        {{"import"}, "error: chybí argument SOUBOR"},
        {{"sync"}, "error: chybí argument SLOŽKA"},
        {{"export", "--output", "a", "--vdir", "b"},
         "error: --output a --vdir nelze použít zároveň"},
        {{"export", "--vdir", "b", "--output", "a"},
         "error: --output a --vdir nelze použít zároveň"},
        // The first problem among the arguments is the one told.
        {{"find", "-x", "--bogus"}, "error: neznámá volba: -x"},
        {{"-C", "a", "-C", "b"}, "error: volbu lze zadat jen jednou: -C"},
    });
}

// A value an option's row allows is taken as its typed value; any other is a usage error
// that lists the allowed ones, and an empty value leaves the default.
TEST(CommandLine, ValuesAreOnesTheRowAllows) {
    expect_read({
        {{"export", "--format", "vcard4"}, "run export format=vcard4"},
        {{"export", "--format=vcard"}, "run export"},
        {{"export", "--format="}, "run export"},
        {{"export", "--format", "xml"},
         "error: neznámý formát xml (vcard, vcard4, csv, ldif, abook, mutt, google, outlook)"},
        {{"export", "--format", "VCARD"},
         "error: neznámý formát VCARD (vcard, vcard4, csv, ldif, abook, mutt, google, outlook)"},
        {{"export", "--format", "csv", "--separator", "tab"}, "run export format=csv separator=\t"},
        {{"export", "--format", "csv", "--separator", "\t"}, "run export format=csv separator=\t"},
        {{"export", "--separator", ","}, "run export separator=,"},
        {{"export", "--separator", "|"}, "error: neznámý oddělovač | (, ; tab)"},
        {{"import", "--format", "mutt", "a"}, "run import files=a format=mutt"},
        {{"import", "a", "--format", "xml"},
         "error: neznámý formát xml (vcard, csv, ldif, abook, mutt)"},
        {{"sync", "k", "--prefer", "folder"}, "run sync sync=k prefer=folder"},
        {{"sync", "k", "--prefer="}, "run sync sync=k"},
        {{"sync", "k", "--prefer", "both"}, "error: --prefer chce book nebo folder, ne „both“"},
        {{"export", "--format", "google"}, "run export format=google"},
        // An option given bare takes its bare choice, or one of its choices after it.
        {{"list"}, "run list"},
        {{"list", "--sort"}, "run list sort=prijmeni"},
        {{"list", "--sort", "psc"}, "run list sort=psc"},
        {{"list", "--sort=email"}, "run list sort=email"},
        {{"list", "--sort", "-C", "x"}, "run list folder=x sort=prijmeni"},
        {{"list", "--sort", "telefon"}, "error: nečekaný argument: telefon"},
        {{"list", "--sort=telefon"}, "error: neznámé pole telefon (prijmeni, jmeno, email, psc)"},
        {{"list", "--sort", "jmeno", "--sort"}, "error: volbu lze zadat jen jednou: --sort"},
        // Still one value each, the first problem told, and the help before it.
        {{"export", "--format=", "--format", "csv"}, "error: volbu lze zadat jen jednou: --format"},
        {{"export", "--format", "xml", "--bogus"},
         "error: neznámý formát xml (vcard, vcard4, csv, ldif, abook, mutt, google, outlook)"},
        {{"export", "--bogus", "--format", "xml"}, "error: neznámá volba: --bogus"},
        {{"export", "--format", "xml", "--help"}, "help export"},
    });
}

// The hint after a usage error names the help that tells what was wrong.
TEST(CommandLine, AUsageErrorNamesTheHelpOfWhatIsWrong) {
    // help_for names the command whose help the hint should point to, or is null for the tool's
    // own help.
    const std::vector<Case> cases = {
        {{"add", "--bogus"}, "add"},
        {{"find"}, "find"},
        {{"list", "extra"}, "list"},
        {{"edit", "1", "--set"}, "edit"},
        {{"delete", "1", "--dry-run=false"}, "delete"},
        {{"export", "--output", "a", "--vdir", "b"}, "export"},
        {{"sync", "k", "--prefer", "both"}, "sync"},
        // The tool's own options, and no command or an unknown one: the tool's help.
        {{"--bogus", "list"}, "-"},
        {{"list", "-C"}, "-"},
        {{"-C", "a", "list", "-C", "b"}, "-"},
        {{"--version=1"}, "-"},
        {{}, "-"},
        {{"frobnicate", "--bogus"}, "-"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"adresar-tool"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ParsedArguments p = parse_arguments(args);
        EXPECT_EQ(p.asked, Asked::usage_error) << c.read;
        // p.error is streamed along, so a failing case shows which error it got.
        EXPECT_EQ(p.help_for != nullptr ? p.help_for->name : "-", c.read) << p.error;
    }
}

// On Windows the arguments come from the wide command line, UTF-8 always.
#ifndef _WIN32
TEST(CommandLine, TextThatIsNoUtf8IsShownAsQuestionMarks) {
    expect_read({
        {{"fr\xff"}, "error: neznámý příkaz: fr?"},
        {{"list", "--b\xff"}, "error: neznámá volba: --b?"},
        {{"list", "x\xff"}, "error: nečekaný argument: x?"},
        {{"export", "--format", "\xff"},
         "error: neznámý formát ? (vcard, vcard4, csv, ldif, abook, mutt, google, outlook)"},
    });
    // The values themselves are kept as given: the commands convert them.
    EXPECT_EQ(described({"find", "\xff"}), "run find words=\xff");
}
#endif

TEST(CommandLine, ScansAfterOneAnotherStartAfresh) {
    // getopt_long keeps its place between calls: a scan that stopped inside "-hx" or at an
    // error must not leak into the next parse.
    EXPECT_EQ(described({"list", "-hx"}), "help list");
    // This parse follows one that stopped inside the cluster "-hx". Any leftover position would
    // misread the next arguments.
    EXPECT_EQ(described({"-C"}), "error: volbě chybí hodnota: -C");
    // Follows a parse that ended with a missing-value error, and uses the attached "-Cdir" form.
    EXPECT_EQ(described({"-Cdir", "find", "a"}), "run find folder=dir words=a");
    EXPECT_EQ(described({"find", "a"}), "run find words=a");
}

// Characters, not bytes: the texts are UTF-8.
std::size_t columns(const std::string& line) {
    std::size_t n = 0;
    for (const char c : line) {
        // Counts each byte that is not a continuation byte (10xxxxxx), so the two-byte "ř" counts
        // 1 and "Návratový" counts 9.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

// The line with one byte a character, so that a byte's place is its column: each character
// beyond ASCII becomes one '#'.
std::string one_byte_a_character(const std::string& line) {
    std::string out;
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        // ASCII is kept and each lead byte becomes '#' while continuation bytes are dropped, so
        // "Složka" becomes "Slo#ka".
        if (byte < 0x80) {
            out += c;
        } else if ((byte & 0xC0) != 0x80) {
            out += '#';
        }
    }
    return out;
}

void expect_layout(const std::string& help, const std::string& which) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The loop stops at the last '\n' and never pushes the text after it. So start equals the size
    // only when the help ends with a line break.
    for (std::size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(one_byte_a_character(help.substr(start, end - start)));
    }
    EXPECT_EQ(start, help.size()) << which << ": the last line has no line break";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The line is already one byte per character, so this is its width.
        EXPECT_LE(columns(line), 80u) << which << ": " << line;
        // Only lines indented by exactly two spaces are rows naming an option, an argument or a
        // command. Deeper lines continue a row's text, and unindented ones are prose.
        if (!line.starts_with("  ") || line.starts_with("   ")) {
            continue;
        }
        // An option, an argument or a command: its text from column 24 on, on its line or,
        // after a name too long for the column, on the next.
        const bool text_here =
            line.size() > 24 && line.compare(22, 2, "  ") == 0 && line[24] != ' ';
        // at() throws if a row with no text of its own is the last line, which fails the test
        // instead of reading past the end.
        const std::string& text = text_here ? line : lines.at(i + 1);
        // On the row's own line the search starts at 22 to skip the name. On the next line it
        // starts at 0, so that line must be indented by exactly 24 spaces.
        EXPECT_EQ(text.find_first_not_of(' ', text_here ? 22 : 0), 24u) << which << ": " << line;
    }
}

TEST(Help, EveryHelpKeepsItsColumnsWithinEightyCharacters) {
    const std::string tool = tool_help();
    expect_layout(tool, "the tool's help");
    EXPECT_NE(tool.find("Použití: adresar-tool [VOLBY] PŘÍKAZ\n"), std::string::npos);
    for (const CommandSpec& c : command_specs()) {
        const std::string help = command_help(c);
        expect_layout(help, c.name);
        // Each command must have its own row in the tool's help: two spaces, its name, then a
        // space.
        EXPECT_NE(tool.find(std::string("\n  ") + c.name + " "), std::string::npos) << c.name;
        EXPECT_NE(help.find("Návratový kód: 0 úspěch"), std::string::npos) << c.name;
    }
}

TEST(Help, ACommandsHelpNamesEveryOptionItTakes) {
    for (const CommandSpec& c : command_specs()) {
        const std::string help = command_help(c);
        for (const OptionSpec& o : c.options) {
            // Options that take a value are named with it, as in "--mobil TEXT".
            const bool takes_value = o.to.takes != Takes::nothing;
            std::string name = std::string("\n  --") + o.name;
            if (takes_value) {
                name += ' ';
                name += value_name(o);
            }
            EXPECT_NE(help.find(name), std::string::npos) << c.name << ": " << o.name;
            // Each option the help names is one the command takes.
            std::vector<std::string> args{"adresar-tool", c.name, std::string("--") + o.name};
            if (takes_value) {
                // The first choice an option allows, or "x" as free text for one without choices.
                args.emplace_back(o.choices != nullptr ? o.choices->list[0].name : "x");
            }
            if (c.argument != nullptr) {
                // A command that wants an argument would otherwise fail with a missing argument.
                // "1" serves as whatever argument the command takes.
                args.emplace_back("1");
            }
            const ParsedArguments p = parse_arguments(args);
            // A run proves that the command accepts the option with that value.
            EXPECT_EQ(p.asked, Asked::run) << c.name << ": " << o.name << ": " << p.error;
        }
    }
    // The add help states each field's length limit in its row.
    EXPECT_NE(command_help(*command_named("add"))
                  .find("  --mobil TEXT          Pole Mobil (nejvýš 148 znaků)\n"),
              std::string::npos);
}

}  // namespace

namespace {

// The help's text with its lines joined where a text goes on in the column: as one line.
std::string unwrapped(const std::string& help) {
    // A continuation is a line break followed by 24 spaces. Each one becomes a single space, so
    // "pole\n" plus 24 spaces plus "vymaže" reads "pole vymaže".
    const std::string go_on = "\n" + std::string(24, ' ');
    std::string text;
    std::size_t from = 0;
    for (std::size_t at; (at = help.find(go_on, from)) != std::string::npos;
         from = at + go_on.size()) {
        text.append(help, from, at - from);
        text += ' ';
    }
    // Appends whatever follows the last continuation.
    text.append(help, from);
    return text;
}

TEST(Help, SaysWhatTheRowsAllow) {
    const std::string export_help = command_help(*command_named("export"));
    // These rows are checked with their exact wrapping, so the break points are part of the
    // expected help.
    EXPECT_NE(export_help.find("\n  --format FORMÁT       vcard (3.0, výchozí), vcard4, csv, ldif "
                               "(Thunderbird,\n                        abook), abook, mutt "
                               "(aliasy), google (CSV Google\n                        Contacts) "
                               "nebo outlook (CSV Outlooku)\n"),
              std::string::npos);
    EXPECT_NE(export_help.find("\n  --output SOUBOR       Do souboru (jinak na výstup); nelze s "
                               "--vdir\n"),
              std::string::npos);
    EXPECT_NE(export_help.find("\n  --vdir SLOŽKA         Do složky, soubor UID.vcf na kartu; "
                               "nelze s --output\n"),
              std::string::npos);
    EXPECT_NE(export_help.find("\n  --separator ZNAK      CSV (i google, outlook): oddělovač , "
                               "(výchozí), ; nebo\n                        tab\n"),
              std::string::npos);
    EXPECT_NE(command_help(*command_named("import"))
                  .find("\n  --format FORMÁT       vcard, csv, ldif, abook nebo mutt (jinak "
                        "podle souboru)\n"),
              std::string::npos);
    EXPECT_NE(command_help(*command_named("sync"))
                  .find("\n  --prefer book|folder  Při konfliktu vyhraje book (adresář) nebo "
                        "folder\n"),
              std::string::npos);
    // The edit --set row is checked unwrapped, so its break points do not matter, only its words.
    EXPECT_NE(unwrapped(command_help(*command_named("edit")))
                  .find("\n  --set POLE=TEXT ...   POLE=TEXT bez editoru; prázdný TEXT pole "
                        "vymaže; POLE je jedno z: titul, jmeno, prijmeni, adresa, cp, psc, "
                        "email, url, telefon, mobil\n"),
              std::string::npos);
}

TEST(Help, TellsTheExitStatusOfSync) {
    const std::string sync = command_help(*command_named("sync"));
    // The sync help must end with its own exit statuses and the pointer to the manual page.
    EXPECT_TRUE(sync.ends_with(
        "\nNávratový kód: 0 úspěch (sladěno), 1 zůstal konflikt nebo nečitelná karta (vše\n"
        "ostatní provedeno), 2 chybné použití, chyba nebo odmítnutí (sync, který by\n"
        "vyprázdnil jednu stranu, nic nezmění; viz --force-delete).\n"
        "Podrobně: man adresar-tool\n"))
        << sync;
    const std::string tool = tool_help();
    std::string status = tool.substr(tool.find("Návratový kód:"));
    // Turning line breaks into spaces lets the status sentence match wherever it wraps. This works
    // only because those lines are not indented.
    std::replace(status.begin(), status.end(), '\n', ' ');
    EXPECT_NE(status.find(" 1 nic nenalezeno, check našel problém, zpráva pro add-email nemá "
                          "odesílatele nebo sync nechal konflikt či nečitelnou kartu, 2 "),
              std::string::npos)
        << status;
}

// The names of values are Czech, as the rest of the help: none of the English ones it had.
TEST(Help, NamesItsValuesInCzech) {
    // The tool's help and every command's help, each paired with a name for failure messages.
    std::vector<std::pair<std::string, std::string>> helps{{"the tool's", tool_help()}};
    for (const CommandSpec& c : command_specs()) {
        helps.emplace_back(c.name, command_help(c));
    }
    const std::set<std::string> english{"FILE", "WORD",   "SLOT", "FOLDER",  "DIR",
                                        "NAME", "FORMAT", "SEP",  "COMMAND", "OPTIONS"};
    for (const auto& [name, help] : helps) {
        std::string word;
        // The space appended at the end flushes the last word. Words are runs of ASCII capitals
        // only, so "SLOŽKA" is checked as "SLO" and "KA", and every other character checks the run
        // collected so far, often an empty one.
        for (const char c : help + " ") {
            if (c >= 'A' && c <= 'Z') {
                word += c;
                continue;
            }
            EXPECT_EQ(english.count(word), 0u) << name << ": " << word;
            word.clear();
        }
    }
    // The tool's -C row must name its value in Czech.
    EXPECT_NE(tool_help().find("\n  -C SLOŽKA             Složka s adresar.dat"),
              std::string::npos);
}

}  // namespace
