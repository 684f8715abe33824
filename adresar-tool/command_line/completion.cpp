#include "adresar-tool/command_line/completion.h"

#include <string>
#include <vector>

#include "adresar-tool/command_line/command_table.h"
#include "formats/entry/contact.h"

namespace {

// What a value or an argument is completed with.
enum class Values { none, choices, files, folders, slots, fields };

Values values_named(std::string_view name) {
    if (name == "SOUBOR") {
        return Values::files;
    }
    if (name == "SLOŽKA") {
        return Values::folders;
    }
    if (name == "POLOŽKA") {
        return Values::slots;
    }
    if (name == "POLE=TEXT") {
        return Values::fields;
    }
    return Values::none;
}

Values values_of(const OptionSpec& o) {
    if (o.choices != nullptr) {
        return Values::choices;
    }
    return o.value != nullptr ? values_named(o.value) : Values::none;
}

std::string choice_words(const Choices& choices) {
    std::string words;
    for (const Choice& c : choices.list) {
        if (c.listed && std::string_view(c.name) != "\t") {
            words += words.empty() ? "" : " ";
            words += std::string_view(c.name) == ";" ? "\\;" : c.name;
        }
    }
    return words;
}

std::string field_words() {
    std::string words;
    for (const std::string_view name : field_names) {
        words += words.empty() ? "" : " ";
        words += std::string(name) + "=";
    }
    return words;
}

std::string quoted(std::string_view text) {
    std::string out = "'";
    for (const char ch : text) {
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    }
    return out + "'";
}

// ---- bash --------------------------------------------------------------------------------

// The completion of one kind of value, as a bash statement that fills COMPREPLY.
std::string bash_values(Values v, const Choices* choices) {
    switch (v) {
        case Values::choices:
            return "COMPREPLY=($(compgen -W " + quoted(choice_words(*choices)) + " -- \"$cur\"))";
        case Values::files:
            return "compopt -o filenames; COMPREPLY=($(compgen -f -- \"$cur\"))";
        case Values::folders:
            return "compopt -o filenames; COMPREPLY=($(compgen -d -- \"$cur\"))";
        case Values::slots:
            return "COMPREPLY=($(compgen -W \"$(adresar-tool \"${folder[@]}\" list 2>/dev/null "
                   "| cut -f 1)\" -- \"$cur\"))";
        case Values::fields:
            return "compopt -o nospace; COMPREPLY=($(compgen -W " + quoted(field_words()) +
                   " -- \"$cur\"))";
        case Values::none:
            break;
    }
    return "COMPREPLY=()";
}

std::string bash_script() {
    std::string commands;
    for (const CommandSpec& c : command_specs()) {
        commands += commands.empty() ? "" : " ";
        commands += c.name;
    }
    std::string s =
        "# bash completion for adresar-tool (made by adresar-tool --completion bash)\n"
        "_adresar_tool() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local i command= folder=()\n"
        "    # \"--opt=value\": bash splits the word at \"=\".\n"
        "    if [[ $cur == = ]]; then prev=${COMP_WORDS[COMP_CWORD-1]}; cur=;\n"
        "    elif [[ $prev == = ]]; then prev=${COMP_WORDS[COMP_CWORD-2]}; fi\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${COMP_WORDS[i]} in\n"
        "            -C) folder=(-C \"${COMP_WORDS[i+1]}\"); ((i++)) ;;\n"
        "            -C?*) folder=(\"${COMP_WORDS[i]}\") ;;\n"
        "            -*) ;;\n"
        "            *) command=${COMP_WORDS[i]}; break ;;\n"
        "        esac\n"
        "    done\n"
        "    if [[ -z $command ]]; then\n"
        "        if [[ $prev == -C ]]; then " +
        bash_values(Values::folders, nullptr) +
        "; return; fi\n"
        "        COMPREPLY=($(compgen -W " +
        quoted(commands + " --help --version -C") +
        " -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    case $command in\n";
    for (const CommandSpec& c : command_specs()) {
        s += "    " + std::string(c.name) + ")\n        case $prev in\n";
        std::string options = "--help";
        for (const OptionSpec& o : c.options) {
            options += " --" + std::string(o.name);
            const Values v = values_of(o);
            if (o.to.takes != Takes::nothing && v != Values::none) {
                s += "            --" + std::string(o.name) + ") " + bash_values(v, o.choices) +
                     "; return ;;\n";
            }
        }
        s += "        esac\n";
        s += "        if [[ $cur == -* ]]; then COMPREPLY=($(compgen -W " + quoted(options) +
             " -- \"$cur\")); return; fi\n";
        const Values argument =
            c.argument != nullptr ? values_named(c.argument->name) : Values::none;
        s += "        " + bash_values(argument, nullptr) + " ;;\n";
    }
    s += "    esac\n}\ncomplete -F _adresar_tool adresar-tool\n";
    return s;
}

// ---- zsh ---------------------------------------------------------------------------------

std::string zsh_values(Values v, const Choices* choices) {
    switch (v) {
        case Values::choices:
            return "compadd -- " + choice_words(*choices);
        case Values::files:
            return "_files";
        case Values::folders:
            return "_files -/";
        case Values::slots:
            return "compadd -- ${(f)\"$(adresar-tool \"${folder[@]}\" list 2>/dev/null | cut -f "
                   "1)\"}";
        case Values::fields:
            return "compadd -S '' -- " + field_words();
        case Values::none:
            break;
    }
    return "_message 'text'";
}

// A _describe list: 'name:description' each.
std::string described(const std::vector<std::pair<std::string, std::string>>& items) {
    std::string list;
    for (const auto& [name, text] : items) {
        std::string item = name;
        item += ':';
        item += text;
        list += ' ';
        list += quoted(item);
    }
    return list;
}

std::string zsh_script() {
    std::vector<std::pair<std::string, std::string>> commands;
    for (const CommandSpec& c : command_specs()) {
        commands.emplace_back(c.name, c.description);
    }
    std::string s =
        "#compdef adresar-tool\n"
        "# zsh completion for adresar-tool (made by adresar-tool --completion zsh)\n"
        "_adresar_tool() {\n"
        "    local cur=${words[CURRENT]} prev=${words[CURRENT-1]}\n"
        "    local i command= \n"
        "    local -a folder items\n"
        "    if [[ $cur == --*=* ]]; then prev=${cur%%=*}; compset -P '*='; fi\n"
        "    for ((i = 2; i < CURRENT; i++)); do\n"
        "        case ${words[i]} in\n"
        "            -C) folder=(-C \"${words[i+1]}\"); ((i++)) ;;\n"
        "            -C?*) folder=(\"${words[i]}\") ;;\n"
        "            -*) ;;\n"
        "            *) command=${words[i]}; break ;;\n"
        "        esac\n"
        "    done\n"
        "    if [[ -z $command ]]; then\n"
        "        if [[ $prev == -C ]]; then _files -/; return; fi\n"
        "        if [[ $cur == -* ]]; then compadd -- --help --version -C; return; fi\n"
        "        items=(" +
        described(commands) +
        ")\n"
        "        _describe 'příkaz' items\n"
        "        return\n"
        "    fi\n"
        "    case $command in\n";
    for (const CommandSpec& c : command_specs()) {
        s += "    " + std::string(c.name) + ")\n        case $prev in\n";
        std::vector<std::pair<std::string, std::string>> options = {{"--help", help_option_help}};
        for (const OptionSpec& o : c.options) {
            std::string help = o.help_of != nullptr ? o.help_of(o) : o.help;
            const std::size_t braces = help.find("{}");
            if (braces != std::string::npos) {
                help.replace(braces, 2, o.choices != nullptr ? choice_words(*o.choices) : "");
            }
            options.emplace_back("--" + std::string(o.name), help);
            const Values v = values_of(o);
            if (o.to.takes != Takes::nothing) {
                s += "            --" + std::string(o.name) + ") " + zsh_values(v, o.choices) +
                     "; return ;;\n";
            }
        }
        s += "        esac\n";
        s += "        if [[ $cur == -* ]]; then items=(" + described(options) +
             "); _describe 'volba' items; return; fi\n";
        const Values argument =
            c.argument != nullptr ? values_named(c.argument->name) : Values::none;
        s += "        " +
             (argument == Values::none && c.argument == nullptr ? std::string("return 1")
                                                                : zsh_values(argument, nullptr)) +
             " ;;\n";
    }
    s += "    esac\n}\n_adresar_tool \"$@\"\n";
    return s;
}

}  // namespace

std::string completion_script(std::string_view shell) {
    if (shell == "bash") {
        return bash_script();
    }
    if (shell == "zsh") {
        return zsh_script();
    }
    return {};
}
