// adresar-tool: lets the address book's data in and out. It lists and searches the entries,
// answers a mail program's address query, exports and imports vCard and CSV, adds, edits and
// deletes entries (and the sender of a mail), and checks the data files. The address book
// itself is untouched: the same files, changed the same way.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "adresar-tool/commands.h"
#include "adresar-tool/say.h"
#include "platform/folder.h"
#include "platform/text.h"

#ifndef ADRESAR_VERSION
#define ADRESAR_VERSION "0"
#endif

namespace {

struct Request {
    std::string folder;
    std::vector<std::string> words;
    std::string format;
    std::string output;
    std::string vdir;
    std::string separator;
    std::string charset;
    bool dry_run = false;
    std::vector<std::string> files;
    std::string slot;
    std::vector<std::string> sets;
    std::array<std::string, field_count> texts;
    std::string prefer;
    std::string sync_folder;
};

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

}  // namespace

int main(int argc, char** argv) {
    platform::binary_standard_streams();
    std::vector<std::string> args = platform::arguments(argc, argv);

    CLI::App app{
        "Vypíše a prohledá adresář, odpoví poštovnímu programu na dotaz po adrese,\n"
        "vyveze a doveze vCard a CSV, přidá, upraví a vymaže položky (i odesílatele\n"
        "zprávy) a zkontroluje datové soubory adresar.dat a adresar.bak.",
        "adresar-tool"};
    czech_labels(app);
    app.option_defaults()->group("Volby");
    app.set_help_flag("-h,--help", "Vypíše nápovědu (i k příkazu)");
    app.set_version_flag("--version", std::string("adresar-tool ") + ADRESAR_VERSION,
                         "Vypíše verzi");
    app.require_subcommand(1);
    app.fallthrough();
    Request r;
    app.add_option("-C", r.folder, "Složka s adresar.dat (jinak aktuální)")->type_name("DIR");
    app.footer(
        "Návratový kód: 0 úspěch, 1 nic nenalezeno, check našel problém nebo zpráva\n"
        "pro add-email nemá odesílatele, 2 chybné použití, text, který se do pole\n"
        "nevejde, nebo soubor, který nelze číst či zapsat.\n"
        "Podrobně: man adresar-tool");

    CLI::App* list = app.add_subcommand("list", "Řádek na položku, pole oddělená tabulátory");
    CLI::App* find = app.add_subcommand("find", "Položky se všemi slovy; na diakritice nezáleží");
    find->add_option("WORD", r.words, "Hledaná slova")->required()->type_name("");
    CLI::App* mutt = app.add_subcommand("mutt-query", "Odpověď na query_command muttu");
    mutt->add_option("WORD", r.words, "Hledaná slova")->required()->type_name("");
    CLI::App* exp = app.add_subcommand("export", "Vyveze všechny položky do vCard nebo CSV");
    exp->add_option("--format", r.format, "vcard (3.0, výchozí), vcard4 nebo csv")
        ->type_name("FORMAT");
    CLI::Option* output =
        exp->add_option("--output", r.output, "Do souboru (jinak na výstup)")->type_name("FILE");
    CLI::Option* vdir =
        exp->add_option("--vdir", r.vdir, "Do složky, soubor UID.vcf na kartu")->type_name("DIR");
    output->excludes(vdir);
    exp->add_option("--separator", r.separator, "CSV: oddělovač , (výchozí), ; nebo tab")
        ->type_name("SEP");
    exp->add_option("--charset", r.charset, "CSV: znaková sada (výchozí UTF-8)")->type_name("NAME");
    CLI::App* imp = app.add_subcommand(
        "import", "Doveze vCard, CSV, LDIF, soubor abooku, aliasy muttu; vše, nebo nic");
    imp->add_option("--format", r.format, "vcard, csv, ldif, abook nebo mutt (jinak podle souboru)")
        ->type_name("FORMAT");
    imp->add_option("--charset", r.charset, "Znaková sada CSV, abooku a muttu (jinak zjištěna)")
        ->type_name("NAME");
    imp->add_flag("--dry-run", r.dry_run, "Jen vypíše, co by se stalo; nic nemění");
    imp->add_option("FILE", r.files, "Soubory, složky vdir, - je vstup")->required()->type_name("");
    CLI::App* add = app.add_subcommand("add", "Přidá položku z voleb --titul ... --mobil");
    std::array<CLI::Option*, field_count> add_options{};
    for (std::size_t i = 0; i < field_count; ++i) {
        add_options[i] = add->add_option("--" + std::string(field_names[i]), r.texts[i],
                                         "Pole " + std::string(field_label(i)) + " (nejvýš " +
                                             std::to_string(field_room(i)) + " znaků)")
                             ->type_name("TEXT");
    }
    CLI::App* edit = app.add_subcommand("edit", "Upraví položku v editoru nebo podle --set");
    edit->add_option("SLOT", r.slot, "Číslo položky, jak je ukazuje list")
        ->required()
        ->type_name("");
    edit->add_option("--set", r.sets, "POLE=TEXT bez editoru; prázdný TEXT pole vymaže")
        ->type_name("POLE=TEXT")
        ->allow_extra_args(false);
    CLI::App* del = app.add_subcommand("delete", "Vymaže položku; další se posunou");
    del->add_option("SLOT", r.slot, "Číslo položky, jak je ukazuje list")
        ->required()
        ->type_name("");
    CLI::App* add_email = app.add_subcommand(
        "add-email", "Přidá odesílatele zprávy ze vstupu (pro poštovní program)");
    for (CLI::App* sub : {add, edit, del, add_email}) {
        sub->add_flag("--dry-run", r.dry_run, "Jen vypíše, co by se stalo; nic nemění");
    }
    CLI::App* sync = app.add_subcommand("sync", "Sladí adresář se složkou karet vCard (vdir)");
    sync->add_option("FOLDER", r.sync_folder, "Složka karet; chybí-li, vytvoří se")
        ->required()
        ->type_name("");
    sync->add_option("--prefer", r.prefer, "Při konfliktu vyhraje book (adresář) nebo folder")
        ->type_name("book|folder");
    sync->add_flag("--dry-run", r.dry_run, "Jen vypíše, co by se stalo; nic nemění");
    CLI::App* check = app.add_subcommand("check", "Zkontroluje datové soubory; nic nemění");
    for (CLI::App* sub : {list, find, mutt, exp, imp, add, edit, del, add_email, sync, check}) {
        sub->group("Příkazy");
        sub->get_help_ptr()->group("Volby");
    }

    std::vector<std::string> reversed(args.rbegin(), args.rend() - 1);
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        say(app.help());
        return finish_output() ? exit_ok : exit_failure;
    } catch (const CLI::CallForAllHelp&) {
        say(app.help("", CLI::AppFormatMode::All));
        return finish_output() ? exit_ok : exit_failure;
    } catch (const CLI::CallForVersion&) {
        say(std::string("adresar-tool ") + ADRESAR_VERSION + "\n");
        return finish_output() ? exit_ok : exit_failure;
    } catch (const CLI::ParseError& e) {
        const std::vector<std::string> left = app.remaining();
        const bool named = *list || *find || *mutt || *exp || *imp || *add || *edit || *del ||
                           *add_email || *sync || *check;
        tell(!left.empty() && !named ? "neznámý příkaz: " + platform::argument_utf8(left.front())
                                     : usage_error(e));
        tell("nápovědu vypíše: adresar-tool --help");
        return exit_failure;
    }

    if (!r.folder.empty()) {
        const platform::FileResult changed = platform::change_folder(r.folder.c_str());
        if (!changed.ok) {
            tell("nelze přejít do složky " + platform::argument_utf8(r.folder) + ": " +
                 changed.reason);
            return exit_failure;
        }
    }
    std::vector<std::string> words;
    for (const std::string& w : r.words) {
        words.push_back(platform::argument_utf8(w));
    }

    if (*list) {
        return run_list();
    }
    if (*find) {
        return run_find(words);
    }
    if (*mutt) {
        return run_mutt_query(words);
    }
    if (*exp) {
        ExportRequest e;
        if (r.format == "vcard4") {
            e.format = Format::vcard4;
        } else if (r.format == "csv") {
            e.format = Format::csv;
        } else if (!r.format.empty() && r.format != "vcard") {
            tell("neznámý formát " + platform::argument_utf8(r.format) + " (vcard, vcard4, csv)");
            return exit_failure;
        }
        e.output = r.output;
        e.vdir = r.vdir;
        if (!e.vdir.empty() && e.format == Format::csv) {
            tell("--vdir je jen pro vCard");
            return exit_failure;
        }
        if ((!r.separator.empty() || !r.charset.empty()) && e.format != Format::csv) {
            tell("--separator a --charset jsou jen pro --format csv");
            return exit_failure;
        }
        if (r.separator == ";" || r.separator == "tab" || r.separator == "\t") {
            e.separator = r.separator == ";" ? ';' : '\t';
        } else if (!r.separator.empty() && r.separator != ",") {
            tell("neznámý oddělovač " + platform::argument_utf8(r.separator) + " (, ; tab)");
            return exit_failure;
        }
        e.charset = platform::argument_utf8(r.charset);
        return run_export(e);
    }
    if (*imp) {
        ImportRequest i;
        const std::pair<const char*, InputFormat> formats[] = {{"vcard", InputFormat::vcard},
                                                               {"csv", InputFormat::csv},
                                                               {"ldif", InputFormat::ldif},
                                                               {"abook", InputFormat::abook},
                                                               {"mutt", InputFormat::mutt}};
        const auto known = std::find_if(std::begin(formats), std::end(formats),
                                        [&](const auto& f) { return r.format == f.first; });
        if (!r.format.empty() && known == std::end(formats)) {
            tell("neznámý formát " + platform::argument_utf8(r.format) +
                 " (vcard, csv, ldif, abook, mutt)");
            return exit_failure;
        }
        if (known != std::end(formats)) {
            i.format = known->second;
        }
        i.charset = platform::argument_utf8(r.charset);
        i.dry_run = r.dry_run;
        i.files = r.files;
        return run_import(i);
    }
    if (*add) {
        AddRequest a;
        for (std::size_t i = 0; i < field_count; ++i) {
            if (add_options[i]->count() > 0) {
                a.texts[i] = r.texts[i];
            }
        }
        a.dry_run = r.dry_run;
        return run_add(a);
    }
    if (*edit) {
        return run_edit(EditRequest{r.slot, r.sets, r.dry_run});
    }
    if (*del) {
        return run_delete(DeleteRequest{r.slot, r.dry_run});
    }
    if (*add_email) {
        return run_add_email(r.dry_run);
    }
    if (*sync) {
        SyncRequest q;
        q.folder = r.sync_folder;
        q.dry_run = r.dry_run;
        if (r.prefer == "book") {
            q.prefer = Prefer::book;
        } else if (r.prefer == "folder") {
            q.prefer = Prefer::folder;
        } else if (!r.prefer.empty()) {
            tell("--prefer chce book nebo folder, ne „" + platform::argument_utf8(r.prefer) + "“");
            return exit_failure;
        }
        return run_sync(q);
    }
    return run_check();
}
