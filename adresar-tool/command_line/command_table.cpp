#include "adresar-tool/command_line/command_table.h"

#include <array>

#include "formats/entry/contact.h"

namespace {

constexpr OptionSpec dry_run{"dry-run", nullptr, "Jen vypíše, co by se stalo; nic nemění",
                             Slot::dry_run};

constexpr ArgumentSpec words{"WORD", "Hledaná slova", Slot::words, true};
constexpr ArgumentSpec files{"FILE", "Soubory, složky vdir, - je vstup", Slot::files, true};
constexpr ArgumentSpec slot{"SLOT", "Číslo položky, jak je ukazuje list", Slot::slot, false};
constexpr ArgumentSpec change{"N", "Číslo změny, jak je ukazuje history", Slot::change, false};
constexpr ArgumentSpec shown_change{"N", "Změna, kterou ukáže pole po poli (jinak všechny)",
                                    Slot::change, false, true};
constexpr ArgumentSpec folder{"FOLDER", "Složka karet; chybí-li, vytvoří se", Slot::sync_folder,
                              false};

constexpr OptionSpec export_options[] = {
    {"format", "FORMAT", "vcard (3.0, výchozí), vcard4 nebo csv", Slot::format},
    {"output", "FILE", "Do souboru (jinak na výstup)", Slot::output, 0, false, "vdir"},
    {"vdir", "DIR", "Do složky, soubor UID.vcf na kartu", Slot::vdir, 0, false, "output"},
    {"separator", "SEP", "CSV: oddělovač , (výchozí), ; nebo tab", Slot::separator},
    {"charset", "NAME", "CSV: znaková sada (výchozí UTF-8)", Slot::charset},
};

constexpr OptionSpec import_options[] = {
    {"format", "FORMAT", "vcard, csv, ldif, abook nebo mutt (jinak podle souboru)", Slot::format},
    {"charset", "NAME", "Znaková sada CSV, abooku a muttu (jinak zjištěna)", Slot::charset},
    dry_run,
};

// An option a field, by the field's name in a CSV header (--titul ... --mobil), then --dry-run.
constexpr std::array<OptionSpec, field_count + 1> add_options_of_fields() {
    std::array<OptionSpec, field_count + 1> options{};
    for (std::size_t i = 0; i < field_count; ++i) {
        options[i] = {field_names[i].data(), "TEXT", nullptr, Slot::field, i};
    }
    options[field_count] = dry_run;
    return options;
}
constexpr std::array<OptionSpec, field_count + 1> add_options = add_options_of_fields();

constexpr OptionSpec edit_options[] = {
    {"set", "POLE=TEXT", "POLE=TEXT bez editoru; prázdný TEXT pole vymaže", Slot::sets, 0, true},
    dry_run,
};

constexpr OptionSpec dry_run_only[] = {dry_run};

constexpr OptionSpec sync_options[] = {
    {"prefer", "book|folder", "Při konfliktu vyhraje book (adresář) nebo folder", Slot::prefer},
    dry_run,
};

constexpr OptionSpec history_options[] = {
    {"clear", nullptr, "Smaže historii (čísla změn pokračují)", Slot::clear},
};

constexpr OptionSpec way_back_options[] = {
    {"force", nullptr, "I přes změnu adresáře mimo historii (mazané položky se ověří)",
     Slot::force},
    dry_run,
};

constexpr CommandSpec commands[] = {
    {Command::list, "list", "Řádek na položku, pole oddělená tabulátory", nullptr, {}},
    {Command::find, "find", "Položky se všemi slovy; na diakritice nezáleží", &words, {}},
    {Command::mutt_query, "mutt-query", "Odpověď na query_command muttu", &words, {}},
    {Command::export_, "export", "Vyveze všechny položky do vCard nebo CSV", nullptr,
     export_options},
    {Command::import, "import",
     "Doveze vCard, CSV, LDIF, soubor abooku, aliasy muttu; vše, nebo nic", &files, import_options},
    {Command::add, "add", "Přidá položku z voleb --titul ... --mobil", nullptr, add_options},
    {Command::edit, "edit", "Upraví položku v editoru nebo podle --set", &slot, edit_options},
    {Command::del, "delete", "Vymaže položku; další se posunou", &slot, dry_run_only},
    {Command::add_email, "add-email", "Přidá odesílatele zprávy ze vstupu (pro poštovní program)",
     nullptr, dry_run_only},
    {Command::sync, "sync", "Sladí adresář se složkou karet vCard (vdir)", &folder, sync_options},
    {Command::check, "check", "Zkontroluje datové soubory; nic nemění", nullptr, {}},
    {Command::history, "history", "Změny adresáře, nejnovější první", &shown_change,
     history_options},
    {Command::undo, "undo", "Vrátí adresář před poslední změnu (znovu: o další zpět)", nullptr,
     way_back_options},
    {Command::restore, "restore", "Vrátí adresář, jak byl po změně N", &change, way_back_options},
};

constexpr bool in_order_of_command() {
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        if (commands[i].command != static_cast<Command>(i)) {
            return false;
        }
    }
    return true;
}
static_assert(in_order_of_command(), "a command's place in the table is its number");

}  // namespace

std::span<const CommandSpec> command_specs() {
    return commands;
}

const CommandSpec& command_spec(Command command) {
    return commands[static_cast<std::size_t>(command)];
}

const CommandSpec* command_named(std::string_view name) {
    for (const CommandSpec& c : commands) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}
