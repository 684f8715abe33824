// The table of commands: the parser, the help and the checks of values read nothing else.
//
// To add an option:
//  1. A member in the command's request (commands/commands.h). Its type tells what the option
//     takes (bind.h): bool a flag; std::string one value; std::vector<std::string> each of
//     many; an enum or a char one of the row's choices.
//  2. One row in the command's options below: {name, the value's name in the help (null for a
//     flag), the help, bind::to<&XRequest::member>}, then, if it has them, its choices (the
//     help lists them where it says "{}") and an option of the command it excludes.
// To add a command:
//  1. Its request and its run function, int run_x(const XRequest&) (int run_x() for none).
//  2. Its options' rows, and one row in `commands`, where the help is to list it: {name,
//     description, its argument (or null), its options, bind::runs<run_x>}.
// A row that does not fit its command (bound to another command's request, a flag with a
// value's name, choices of another type...) does not compile: see first_misfit at the end.
#include "adresar-tool/command_line/command_table.h"

#include <array>

#include "adresar-tool/command_line/bind.h"
#include "adresar-tool/commands/commands.h"
#include "adresar-tool/entry/given_text.h"
#include "adresar-tool/text/counts.h"
#include "formats/entry/contact.h"
#include "sync/guard.h"

namespace {

using bind::choice;
using bind::runs;
using bind::to;

template <typename Request>
constexpr OptionSpec dry_run{"dry-run", nullptr, "Jen vypíše, co by se stalo; nic nemění",
                             to<&Request::dry_run>};
template <typename Request>
constexpr OptionSpec dry_run_only[] = {dry_run<Request>};

constexpr ArgumentSpec find_words{"SLOVO", "Hledaná slova", to<&FindRequest::words>};
constexpr ArgumentSpec files{"SOUBOR", "Soubory, složky vdir, - je vstup",
                             to<&ImportRequest::files>};
constexpr ArgumentSpec edit_slot{"POLOŽKA", "Číslo položky, jak je ukazuje list",
                                 to<&EditRequest::slot>};
constexpr ArgumentSpec delete_slot{"POLOŽKA", "Číslo položky, jak je ukazuje list",
                                   to<&DeleteRequest::slot>};
constexpr ArgumentSpec show_slot{"POLOŽKA", "Číslo položky, jak je ukazuje list",
                                 to<&ShowRequest::slot>};
constexpr ArgumentSpec qr_slot{"POLOŽKA", "Číslo položky, jak je ukazuje list",
                               to<&QrRequest::slot>};
constexpr ArgumentSpec folder{"SLOŽKA", "Složka karet; první synchronizace ji vytvoří, chybí-li",
                              to<&SyncRequest::folder>};

constexpr Choice export_format_list[] = {
    choice("vcard", Format::vcard3, "(3.0, výchozí)"),
    choice("vcard4", Format::vcard4),
    choice("csv", Format::csv),
    choice("ldif", Format::ldif, "(Thunderbird, abook)"),
    choice("abook", Format::abook),
    choice("mutt", Format::mutt, "(aliasy)"),
    choice("google", Format::google, "(CSV Google Contacts)"),
    choice("outlook", Format::outlook, "(CSV Outlooku)"),
};
constexpr Choices export_formats = bind::choices<Format>(export_format_list, "neznámý formát");

constexpr Choice separator_list[] = {
    choice(",", ',', "(výchozí)"),
    choice(";", ';'),
    choice("tab", '\t'),
    choice("\t", '\t', nullptr, false),
};
constexpr Choices separators = bind::choices<char>(separator_list, "neznámý oddělovač");

constexpr OptionSpec export_options[] = {
    {"format", "FORMÁT", "{}", to<&ExportRequest::format>, &export_formats},
    {"output", "SOUBOR", "Do souboru (jinak na výstup)", to<&ExportRequest::output>, nullptr,
     "vdir"},
    {"vdir", "SLOŽKA", "Do složky, soubor UID.vcf na kartu", to<&ExportRequest::vdir>, nullptr,
     "output"},
    {"separator", "ZNAK", "CSV (i google, outlook): oddělovač {}", to<&ExportRequest::separator>,
     &separators},
    {"charset", "NÁZEV", "CSV (i google, outlook): znaková sada (výchozí UTF-8)",
     to<&ExportRequest::charset>},
};

constexpr Choice sort_list[] = {
    choice("prijmeni", SortField::prijmeni, "(příjmení, pak jméno; výchozí)"),
    choice("jmeno", SortField::jmeno),
    choice("email", SortField::email),
    choice("psc", SortField::psc),
};
constexpr Choices sort_fields = bind::choices<SortField>(sort_list, "neznámé pole");

constexpr OptionSpec list_options[] = {
    {.name = "sort",
     .value = "[POLE]",
     .help = "Seřadí podle pole, česky (ch za h, č za c ...): {}",
     .to = to<&ListRequest::sort>,
     .choices = &sort_fields,
     .bare = "prijmeni"},
};

constexpr Choice show_format_list[] = {
    choice("text", ShowFormat::text, "(výchozí)"),
    choice("vcard", ShowFormat::vcard3, "(3.0)"),
    choice("vcard4", ShowFormat::vcard4),
};
constexpr Choices show_formats = bind::choices<ShowFormat>(show_format_list, "neznámý formát");

constexpr OptionSpec show_options[] = {
    {"format", "FORMÁT", "{}", to<&ShowRequest::format>, &show_formats},
};

constexpr OptionSpec qr_options[] = {
    {"output", "SOUBOR", "Obrázek PNG (jinak kód v terminálu)", to<&QrRequest::output>},
};

constexpr Choice import_format_list[] = {
    choice("vcard", InputFormat::vcard), choice("csv", InputFormat::csv),
    choice("ldif", InputFormat::ldif),   choice("abook", InputFormat::abook),
    choice("mutt", InputFormat::mutt),
};
constexpr Choices import_formats = bind::choices<InputFormat>(import_format_list, "neznámý formát");

constexpr OptionSpec import_options[] = {
    {"format", "FORMÁT", "{} (jinak podle souboru)", to<&ImportRequest::format>, &import_formats},
    {"charset", "NÁZEV",
     "Znaková sada CSV, 8bitového textu vCard 2.1, abooku a muttu (jinak zjištěna)",
     to<&ImportRequest::charset>},
    dry_run<ImportRequest>,
};

std::string field_help(const OptionSpec& option) {
    std::string text = "Pole ";
    text += field_label(option.element);
    text += " (nejvýš ";
    text += counts::characters(static_cast<long>(field_room(option.element)));
    text += ")";
    return text;
}

// An option a field, by the field's name in a CSV header (--titul ... --mobil), then --dry-run.
constexpr std::array<OptionSpec, field_count + 1> add_options_of_fields() {
    std::array<OptionSpec, field_count + 1> options{};
    for (std::size_t i = 0; i < field_count; ++i) {
        options[i] = {.name = field_names[i].data(),
                      .value = "TEXT",
                      .help = nullptr,
                      .to = to<&AddRequest::texts>,
                      .element = i,
                      .help_of = field_help};
    }
    options[field_count] = dry_run<AddRequest>;
    return options;
}
constexpr std::array<OptionSpec, field_count + 1> add_options = add_options_of_fields();

std::string set_help(const OptionSpec& option) {
    return std::string(option.help) + "; POLE je jedno z: " + field_name_list();
}

constexpr OptionSpec edit_options[] = {
    {.name = "set",
     .value = "POLE=TEXT",
     .help = "POLE=TEXT bez editoru; prázdný TEXT pole vymaže",
     .to = to<&EditRequest::sets>,
     .help_of = set_help},
    dry_run<EditRequest>,
};

constexpr Choice prefer_list[] = {
    choice("book", Prefer::book, "(adresář)"),
    choice("folder", Prefer::folder),
};
constexpr Choices preferred = bind::choices<Prefer>(prefer_list, nullptr);

constexpr OptionSpec sync_options[] = {
    {"prefer", nullptr, "Při konfliktu vyhraje {}", to<&SyncRequest::prefer>, &preferred},
    {"force-delete", nullptr,
     "Provede i sync, který jinak odmítne: chybí složka nebo adresar.dat, nebo z karet či "
     "položek minulé synchronizace chybí všechny, či přes polovinu (aspoň 5)",
     to<&SyncRequest::force_delete>},
    dry_run<SyncRequest>,
};
static_assert(wholesale_from == 5, "the help of --force-delete names the figure");

// 1 is what sync/run.cpp returns for what is left unsettled, 2 for an error, and for a refusal
// (a state that belongs to another folder, a book that does not stop changing).
constexpr const char* sync_exit_status =
    "Návratový kód: 0 úspěch (sladěno), 1 zůstal konflikt nebo nečitelná karta (vše\n"
    "ostatní provedeno), 2 chybné použití, chyba nebo odmítnutí (sync, který by\n"
    "vyprázdnil jednu stranu, nic nezmění; viz --force-delete).\n"
    "Podrobně: man adresar-tool\n";

constexpr ArgumentSpec restored_change{"ZMĚNA", "Číslo změny, jak je ukazuje history",
                                       to<&WayBackRequest::change>};
constexpr ArgumentSpec shown_change{"ZMĚNA", "Změna, kterou ukáže pole po poli (jinak všechny)",
                                    to<&HistoryRequest::change>, true};

constexpr OptionSpec history_options[] = {
    {"clear", nullptr, "Smaže historii (čísla změn pokračují)", to<&HistoryRequest::clear>},
};

constexpr OptionSpec way_back_options[] = {
    {"force", nullptr, "I přes změnu adresáře mimo historii (mazané položky se ověří)",
     to<&WayBackRequest::force>},
    dry_run<WayBackRequest>,
};

constexpr ArgumentSpec merged_slots{"POLOŽKA", "A a B, čísla položek, jak je ukazuje list",
                                    to<&MergeRequest::slots>};

constexpr Choice merge_prefer_list[] = {
    choice("A", MergePrefer::a),
    choice("B", MergePrefer::b),
    choice("a", MergePrefer::a, nullptr, false),
    choice("b", MergePrefer::b, nullptr, false),
};
constexpr Choices merge_preferred = bind::choices<MergePrefer>(merge_prefer_list, nullptr);

constexpr OptionSpec merge_options[] = {
    {"prefer", nullptr, "Kde se texty liší, ponechá texty položky {}", to<&MergeRequest::prefer>,
     &merge_preferred},
    {.name = "set",
     .value = "POLE=TEXT",
     .help = "Text pole sloučené položky",
     .to = to<&MergeRequest::sets>,
     .help_of = set_help},
    dry_run<MergeRequest>,
};

constexpr const char* duplicates_exit_status =
    "Návratový kód: 0 úspěch (aspoň jedna skupina), 1 žádná skupina, 2 chyba.\n"
    "Pravidlo, podle kterého jsou dvě položky nejspíš jedna osoba: man adresar-tool\n";
constexpr const char* merge_exit_status =
    "Návratový kód: 0 úspěch (sloučeno, nebo vypsáno, co by se stalo), 2 chybné\n"
    "použití, pole s různými texty, o kterém nerozhodla volba ani odpověď, položka\n"
    "mezitím změněná, nebo chyba; adresář se pak nemění.\n"
    "Podrobně: man adresar-tool\n";

constexpr CommandSpec commands[] = {
    {"list", "Řádek na položku, pole oddělená tabulátory", nullptr, list_options, runs<run_list>},
    {"find", "Položky se všemi slovy; na diakritice nezáleží", &find_words, {}, runs<run_find>},
    {"mutt-query", "Odpověď na query_command muttu", &find_words, {}, runs<run_mutt_query>},
    {"export", "Vyveze všechny položky: vCard, CSV, LDIF, abook, mutt, Google, Outlook", nullptr,
     export_options, runs<run_export>},
    {"show", "Vypíše položku celou, pole po poli (nebo její vCard)", &show_slot, show_options,
     runs<run_show>},
    {"qr", "QR kód s vCard položky, do terminálu nebo do PNG (pro telefon)", &qr_slot, qr_options,
     runs<run_qr>},
    {"import", "Doveze vCard, CSV, LDIF, soubor abooku, aliasy muttu; vše, nebo nic", &files,
     import_options, runs<run_import>},
    {"add", "Přidá položku z voleb --titul ... --mobil", nullptr, add_options, runs<run_add>},
    {"edit", "Upraví položku v editoru nebo podle --set", &edit_slot, edit_options, runs<run_edit>},
    {"delete", "Vymaže položku; další se posunou", &delete_slot, dry_run_only<DeleteRequest>,
     runs<run_delete>},
    {"add-email", "Přidá odesílatele zprávy ze vstupu (pro poštovní program)", nullptr,
     dry_run_only<AddEmailRequest>, runs<run_add_email>},
    {"sync", "Sladí adresář se složkou karet vCard (vdir)", &folder, sync_options, runs<run_sync>,
     sync_exit_status},
    {"check", "Zkontroluje datové soubory; nic nemění", nullptr, {}, runs<run_check>},
    {"history", "Změny adresáře, nejnovější první", &shown_change, history_options,
     runs<run_history>},
    {"undo", "Vrátí adresář před poslední změnu (znovu: o další zpět)", nullptr, way_back_options,
     runs<run_undo>},
    {"restore", "Vrátí adresář, jak byl po změně ZMĚNA", &restored_change, way_back_options,
     runs<run_restore>},
    {"duplicates",
     "Skupiny položek, které jsou nejspíš jedna osoba",
     nullptr,
     {},
     runs<run_duplicates>,
     duplicates_exit_status},
    {"merge", "Sloučí položky A a B do A; B se vymaže", &merged_slots, merge_options,
     runs<run_merge>, merge_exit_status},
};

// ---- The checks of the table, when it is compiled -------------------------------------------

constexpr bool same(const char* a, const char* b) {
    return std::string_view(a) == std::string_view(b);
}

constexpr bool has_option(const CommandSpec& c, const char* name) {
    for (const OptionSpec& o : c.options) {
        if (same(o.name, name)) {
            return true;
        }
    }
    return false;
}

constexpr bool names_choice(const Choices& choices, const char* name) {
    for (const Choice& c : choices.list) {
        if (same(c.name, name)) {
            return true;
        }
    }
    return false;
}

constexpr bool lists_choices(const char* help) {
    return std::string_view(help).find("{}") != std::string_view::npos;
}

// An option fits its command: it fills the command's request, a flag has no value's name and
// a value has one (or choices to show), choices go to a member of their type and its help
// lists them, an exclusion names an option of the command, no name is taken twice.
constexpr bool option_fits(const CommandSpec& c, const OptionSpec& o) {
    const bool flag = o.to.takes == Takes::nothing;
    const bool chosen = !o.to.choice_type.empty();
    return o.to.request == c.runs.request &&
           (flag ? o.value == nullptr && o.choices == nullptr
                 : o.value != nullptr || o.choices != nullptr) &&
           chosen == (o.choices != nullptr) && (!chosen || o.choices->type == o.to.choice_type) &&
           (o.help_of != nullptr || o.help != nullptr) &&
           (!chosen || (o.help != nullptr && lists_choices(o.help))) &&
           (o.excludes == nullptr || has_option(c, o.excludes)) &&
           (o.bare == nullptr || (chosen && names_choice(*o.choices, o.bare))) &&
           !same(o.name, "help") && !same(o.name, "version");
}

constexpr bool named_once(const CommandSpec& c, std::size_t i) {
    for (std::size_t j = i + 1; j < c.options.size(); ++j) {
        if (same(c.options[i].name, c.options[j].name)) {
            return false;
        }
    }
    return true;
}

constexpr bool argument_fits(const CommandSpec& c) {
    const ArgumentSpec* a = c.argument;
    return a == nullptr || (a->to.request == c.runs.request && a->to.takes != Takes::nothing &&
                            a->to.choice_type.empty());
}

// The first row that does not fit, as 100 × the command's place + the option's place (99: the
// argument or the command's name); -1 for none.
constexpr int first_misfit() {
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        const CommandSpec& c = commands[i];
        const int at = static_cast<int>(i) * 100;
        for (std::size_t o = 0; o < c.options.size(); ++o) {
            if (!option_fits(c, c.options[o]) || !named_once(c, o)) {
                return at + static_cast<int>(o);
            }
        }
        for (std::size_t j = i + 1; j < std::size(commands); ++j) {
            if (same(c.name, commands[j].name)) {
                return at + 99;
            }
        }
        if (!argument_fits(c)) {
            return at + 99;
        }
    }
    return -1;
}
// The compiler names the row that does not fit in "RowsFit<n>".
template <int misfit>
struct RowsFit {
    static_assert(misfit == -1, "a row of the command table does not fit its command");
};
[[maybe_unused]] constexpr RowsFit<first_misfit()> rows_fit;

}  // namespace

std::span<const CommandSpec> command_specs() {
    return commands;
}

const CommandSpec* command_named(std::string_view name) {
    for (const CommandSpec& c : commands) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}
