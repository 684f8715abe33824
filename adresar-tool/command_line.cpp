// The tool's command line through CLI11. A command is built with its options only when its
// name is among the arguments: building every command was most of a short command's start-up,
// and a command not named can never be the one parsed. The tool's own help, which lists every
// command, is built whole.
#include "adresar-tool/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "adresar-tool/commands.h"
#include "adresar-tool/say.h"
#include "platform/text.h"

#ifndef ADRESAR_VERSION
#define ADRESAR_VERSION "0"
#endif

namespace {

constexpr const char* version_text = "adresar-tool " ADRESAR_VERSION;

void czech_labels(CLI::App& app) {
    auto f = app.get_formatter();
    f->label("Usage", "Použití");
    f->label("OPTIONS", "VOLBY");
    f->label("SUBCOMMAND", "PŘÍKAZ");
    f->label("SUBCOMMANDS", "PŘÍKAZY");
    f->label("Positionals", "Argumenty");
    f->label("REQUIRED", "");  // the usage line shows what is required
    f->label("Excludes", "Vylučuje");
    f->label("Needs", "Vyžaduje");
    f->column_width(24);
}

void no_options(CLI::App&, Request&) {}

void words_options(CLI::App& c, Request& r) {
    c.add_option("WORD", r.words, "Hledaná slova")->required()->type_name("");
}

void dry_run_option(CLI::App& c, Request& r) {
    c.add_flag("--dry-run", r.dry_run, "Jen vypíše, co by se stalo; nic nemění");
}

void slot_option(CLI::App& c, Request& r) {
    c.add_option("SLOT", r.slot, "Číslo položky, jak je ukazuje list")->required()->type_name("");
}

void export_options(CLI::App& c, Request& r) {
    c.add_option("--format", r.format, "vcard (3.0, výchozí), vcard4 nebo csv")
        ->type_name("FORMAT");
    CLI::Option* output =
        c.add_option("--output", r.output, "Do souboru (jinak na výstup)")->type_name("FILE");
    CLI::Option* vdir =
        c.add_option("--vdir", r.vdir, "Do složky, soubor UID.vcf na kartu")->type_name("DIR");
    output->excludes(vdir);
    c.add_option("--separator", r.separator, "CSV: oddělovač , (výchozí), ; nebo tab")
        ->type_name("SEP");
    c.add_option("--charset", r.charset, "CSV: znaková sada (výchozí UTF-8)")->type_name("NAME");
}

void import_options(CLI::App& c, Request& r) {
    c.add_option("--format", r.format, "vcard, csv, ldif, abook nebo mutt (jinak podle souboru)")
        ->type_name("FORMAT");
    c.add_option("--charset", r.charset, "Znaková sada CSV, abooku a muttu (jinak zjištěna)")
        ->type_name("NAME");
    dry_run_option(c, r);
    c.add_option("FILE", r.files, "Soubory, složky vdir, - je vstup")->required()->type_name("");
}

std::string field_option(std::size_t i) {
    std::string name = "--";
    name += field_names[i];
    return name;
}

void add_options(CLI::App& c, Request& r) {
    for (std::size_t i = 0; i < field_count; ++i) {
        std::string description = "Pole ";
        description += field_label(i);
        description += " (nejvýš ";
        description += std::to_string(field_room(i));
        description += " znaků)";
        c.add_option(field_option(i), r.texts[i], description)->type_name("TEXT");
    }
    dry_run_option(c, r);
}

void edit_options(CLI::App& c, Request& r) {
    slot_option(c, r);
    c.add_option("--set", r.sets, "POLE=TEXT bez editoru; prázdný TEXT pole vymaže")
        ->type_name("POLE=TEXT")
        ->allow_extra_args(false);
    dry_run_option(c, r);
}

void delete_options(CLI::App& c, Request& r) {
    slot_option(c, r);
    dry_run_option(c, r);
}

void sync_options(CLI::App& c, Request& r) {
    c.add_option("FOLDER", r.sync_folder, "Složka karet; chybí-li, vytvoří se")
        ->required()
        ->type_name("");
    c.add_option("--prefer", r.prefer, "Při konfliktu vyhraje book (adresář) nebo folder")
        ->type_name("book|folder");
    dry_run_option(c, r);
}

struct CommandSpec {
    Command command;
    const char* name;
    const char* description;
    void (*options)(CLI::App&, Request&);
};

// In the order the tool's help lists them.
constexpr CommandSpec commands[] = {
    {Command::list, "list", "Řádek na položku, pole oddělená tabulátory", no_options},
    {Command::find, "find", "Položky se všemi slovy; na diakritice nezáleží", words_options},
    {Command::mutt_query, "mutt-query", "Odpověď na query_command muttu", words_options},
    {Command::export_, "export", "Vyveze všechny položky do vCard nebo CSV", export_options},
    {Command::import, "import",
     "Doveze vCard, CSV, LDIF, soubor abooku, aliasy muttu; vše, nebo nic", import_options},
    {Command::add, "add", "Přidá položku z voleb --titul ... --mobil", add_options},
    {Command::edit, "edit", "Upraví položku v editoru nebo podle --set", edit_options},
    {Command::del, "delete", "Vymaže položku; další se posunou", delete_options},
    {Command::add_email, "add-email", "Přidá odesílatele zprávy ze vstupu (pro poštovní program)",
     dry_run_option},
    {Command::sync, "sync", "Sladí adresář se složkou karet vCard (vdir)", sync_options},
    {Command::check, "check", "Zkontroluje datové soubory; nic nemění", no_options},
};
constexpr std::size_t command_count = std::size(commands);

constexpr bool in_order_of_command() {
    for (std::size_t i = 0; i < command_count; ++i) {
        if (commands[i].command != static_cast<Command>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(in_order_of_command(), "a command's place in the table is its number");

// The parser with the tool's options and the commands it was built with (null: not built).
struct Parser {
    CLI::App app{
        "Vypíše a prohledá adresář, odpoví poštovnímu programu na dotaz po adrese,\n"
        "vyveze a doveze vCard a CSV, přidá, upraví a vymaže položky (i odesílatele\n"
        "zprávy) a zkontroluje datové soubory adresar.dat a adresar.bak.",
        "adresar-tool"};
    std::array<CLI::App*, command_count> built{};
    bool whole = false;

    // Every command when whole, else those whose names are among args.
    Parser(Request& r, const std::vector<std::string>& args, bool every) : whole(every) {
        czech_labels(app);
        app.option_defaults()->group("Volby");
        app.set_help_flag("-h,--help", "Vypíše nápovědu (i k příkazu)");
        app.set_version_flag("--version", version_text, "Vypíše verzi");
        app.require_subcommand(1);
        app.fallthrough();
        app.add_option("-C", r.folder, "Složka s adresar.dat (jinak aktuální)")->type_name("DIR");
        app.footer(
            "Návratový kód: 0 úspěch, 1 nic nenalezeno, check našel problém nebo zpráva\n"
            "pro add-email nemá odesílatele, 2 chybné použití, text, který se do pole\n"
            "nevejde, nebo soubor, který nelze číst či zapsat.\n"
            "Podrobně: man adresar-tool");
        // Commands take the settings above when they are added: they come after them.
        for (std::size_t i = 0; i < command_count; ++i) {
            const CommandSpec& spec = commands[i];
            if (every || std::find(args.begin(), args.end(), spec.name) != args.end()) {
                CLI::App* c = app.add_subcommand(spec.name, spec.description);
                spec.options(*c, r);
                c->group("Příkazy");
                c->get_help_ptr()->group("Volby");
                built[i] = c;
            }
        }
    }

    [[nodiscard]] std::optional<Command> parsed() const {
        for (std::size_t i = 0; i < command_count; ++i) {
            if (built[i] != nullptr && *built[i]) {
                return commands[i].command;
            }
        }
        return std::nullopt;
    }
};

// A usage error in Czech, where the parser's own words are English.
std::string usage_error(const CLI::ParseError& e) {
    const std::string what = e.what();
    const std::size_t colon = what.find(": ");
    const std::string detail = colon == std::string::npos ? what : what.substr(colon + 2);
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
        return "nečekaný argument: " + detail;
    }
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
        if (what.find("subcommand") != std::string::npos) {
            return "chybí příkaz: list, find, mutt-query, export, import, add, edit, delete, "
                   "add-email, sync nebo check";
        }
        return "chybí argument " + what.substr(0, what.find(' '));
    }
    if (dynamic_cast<const CLI::ExcludesError*>(&e) != nullptr) {
        return "--output a --vdir nelze použít zároveň";
    }
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
        return "volbě chybí hodnota: " + what;
    }
    return what;
}

int written(std::string_view text) {
    say(text);
    return finish_output() ? exit_ok : exit_failure;
}

// Parses reversed (the arguments last first, as CLI11 takes them) into the request. Returns
// the exit status when there is no command to run.
std::optional<int> parse(Parser& p, std::vector<std::string> reversed) {
    const std::vector<std::string> asked = reversed;
    try {
        p.app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        if (!p.whole) {
            Request r;
            Parser whole(r, {}, true);
            return parse(whole, asked);
        }
        return written(p.app.help());
    } catch (const CLI::CallForAllHelp&) {
        if (!p.whole) {
            Request r;
            Parser whole(r, {}, true);
            return parse(whole, asked);
        }
        return written(p.app.help("", CLI::AppFormatMode::All));
    } catch (const CLI::CallForVersion&) {
        std::string line = version_text;
        line += '\n';
        return written(line);
    } catch (const CLI::ParseError& e) {
        const std::vector<std::string> left = p.app.remaining();
        tell(!left.empty() && !p.parsed()
                 ? "neznámý příkaz: " + platform::argument_utf8(left.front())
                 : usage_error(e));
        tell("nápovědu vypíše: adresar-tool --help");
        return exit_failure;
    }
    return std::nullopt;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& args) {
    CommandLine line;
    std::vector<std::string> reversed;
    if (!args.empty()) {
        reversed.assign(args.rbegin(), args.rend() - 1);  // without the program's name
    }
    Parser p(line.request, reversed, false);
    if (const std::optional<int> status = parse(p, reversed)) {
        line.status = *status;
        return line;
    }
    line.command = p.parsed();
    if (line.command == Command::add) {
        // A field given as an empty text is told from one not given.
        const CLI::App& add = *p.built[static_cast<std::size_t>(Command::add)];
        for (std::size_t i = 0; i < field_count; ++i) {
            line.request.given[i] = add.get_option(field_option(i))->count() > 0;
        }
    }
    return line;
}
