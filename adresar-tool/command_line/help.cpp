#include "adresar-tool/command_line/help.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "adresar-tool/command_line/command_table.h"

namespace {

constexpr std::size_t name_column = 24;

constexpr std::string_view tool_description =
    "Vypíše a prohledá adresář, odpoví poštovnímu programu na dotaz po adrese,\n"
    "vyveze a doveze vCard a CSV, přidá, upraví a vymaže položky (i odesílatele\n"
    "zprávy) a zkontroluje datové soubory adresar.dat a adresar.bak.\n";

constexpr std::string_view exit_codes =
    "Návratový kód: 0 úspěch, 1 nic nenalezeno, check našel problém, zpráva pro\n"
    "add-email nemá odesílatele nebo sync nechal konflikt či nečitelnou kartu,\n"
    "2 chybné použití, text, který se do pole nevejde, soubor, který nelze číst\n"
    "či zapsat, nebo sync odmítnut.\n"
    "Podrobně: man adresar-tool\n";

constexpr std::size_t line_width = 80;

// Characters, not bytes: the texts are UTF-8.
std::size_t columns(std::string_view text) {
    std::size_t n = 0;
    for (const char c : text) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// The text from the name column on, broken at spaces into lines that end by column 80 (a
// word longer than that stays whole).
void add_text(std::string& help, std::string_view text) {
    constexpr std::size_t room = line_width - name_column;
    for (;;) {
        std::size_t end = text.size();
        for (std::size_t space = end; columns(text.substr(0, end)) > room && space > 0;) {
            space = text.rfind(' ', space - 1);
            if (space == std::string_view::npos || space == 0) {
                break;
            }
            end = space;
        }
        help += text.substr(0, end);
        help += '\n';
        if (end >= text.size()) {
            return;
        }
        text.remove_prefix(end + 1);
        help.append(name_column, ' ');
    }
}

// "  NAME" and the text in the column after it; a name too long for the column gets a line
// of its own.
void add_entry(std::string& help, std::string_view name, std::string_view text) {
    help += "  ";
    help += name;
    const std::size_t used = 2 + columns(name);
    if (used >= name_column) {
        help += '\n';
        help.append(name_column, ' ');
    } else {
        help.append(name_column - used, ' ');
    }
    add_text(help, text);
}

// "--format FORMÁT", "--set POLE=TEXT ...", "--prefer book|folder".
std::string option_entry_name(const OptionSpec& o) {
    std::string name = "--";
    name += o.name;
    if (o.to.takes != Takes::nothing) {
        name += ' ';
        name += value_name(o);  // "[POLE]" for an option that may be given bare
    }
    if (o.to.takes == Takes::each) {
        name += " ...";
    }
    return name;
}

// The row's help, its choices listed where it says "{}", then the option it excludes.
std::string option_text(const OptionSpec& o) {
    std::string text = o.help_of != nullptr ? o.help_of(o) : o.help;
    const std::size_t place = text.find("{}");
    if (o.choices != nullptr && place != std::string::npos) {
        text.replace(place, 2, choices_in_help(*o.choices));
    }
    if (o.excludes != nullptr) {
        text += "; nelze s --";
        text += o.excludes;
    }
    return text;
}

void add_arguments(std::string& help, const ArgumentSpec& a) {
    std::string name = a.name;
    if (a.to.takes == Takes::each) {
        name += " ...";
    }
    help += "Argumenty:\n";
    add_entry(help, name, a.help);
    help += '\n';
}

}  // namespace

std::string tool_help() {
    std::string help(tool_description);
    help += "Použití: adresar-tool [VOLBY] PŘÍKAZ\n\nVolby:\n";
    add_entry(help, "-h,--help", help_option_help);
    add_entry(help, "--version", version_option_help);
    add_entry(help, "-C SLOŽKA", folder_option_help);
    help += "\nPříkazy:\n";
    for (const CommandSpec& c : command_specs()) {
        add_entry(help, c.name, c.description);
    }
    help += '\n';
    help += exit_codes;
    return help;
}

std::string command_help(const CommandSpec& c) {
    std::string help = c.description;
    help += "\nPoužití: adresar-tool ";
    help += c.name;
    help += " [VOLBY]";
    if (c.argument != nullptr) {
        help += c.argument->optional ? " [" : " ";
        help += c.argument->name;
        if (c.argument->to.takes == Takes::each) {
            help += "...";
        }
        help += c.argument->optional ? "]" : "";
    }
    help += "\n\n";
    if (c.argument != nullptr) {
        add_arguments(help, *c.argument);
    }
    help += "Volby:\n";
    add_entry(help, "-h,--help", help_option_help);
    for (const OptionSpec& o : c.options) {
        add_entry(help, option_entry_name(o), option_text(o));
    }
    help += '\n';
    help += c.exit_status != nullptr ? std::string_view(c.exit_status) : exit_codes;
    return help;
}
