// The tool's commands, their options and arguments, and what the help says of each: the one
// table that the command line's parser, its checks and the help are made from. The table is
// constant data (a mail program starts the tool on every address completion): a row names
// where its value goes by a pointer to a member of the command's request (bind.h), and
// nothing is set up at start.
#pragma once

#include <any>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// How much of the command line an option or an argument takes, told by its member's type.
enum class Takes {
    nothing,  // a flag (bool)
    one,      // one value; a second is a usage error
    each      // any number, each kept (a list)
};

// Where a value goes: a member of a command's request. Made by to<&Request::member> (bind.h).
struct Binding {
    std::string_view request;      // the request's type, as bind.h names it
    std::string_view choice_type;  // the type a choice names (an enum, char); empty: a text
    Takes takes;
    // Puts the value into the request: text as given; choice: the choice's value (for a
    // choice_type); element: for an array member, which element.
    void (*put)(std::any& request, std::size_t element, const char* text, int choice);
};

// One of the values an option allows.
struct Choice {
    const char* name;            // as given on the command line
    int value;                   // what the member gets (an enumerator, a character)
    const char* note = nullptr;  // in the help after the name: "(3.0, výchozí)"
    bool listed = true;          // false: taken, but named neither in the help nor in messages
};

// The values an option allows; any other is a usage error.
struct Choices {
    std::string_view type;  // the type of the values, as bind.h names it
    std::span<const Choice> list;
    // The start of the message for a value not among them, then the value and the listed
    // names: "neznámý formát xml (vcard, csv)". Null: "--prefer chce book nebo folder, ne „x“".
    const char* unknown;
};

struct OptionSpec;
using HelpOf = std::string (*)(const OptionSpec&);

struct OptionSpec {
    const char* name;   // without the leading "--"
    const char* value;  // the value in the help ("FORMÁT"); null: a flag, or the choices as a|b
    const char* help;   // "{}" where the choices are listed
    Binding to;
    const Choices* choices = nullptr;  // null: any text
    const char* excludes = nullptr;    // an option of the command that cannot go with this one
    std::size_t element = 0;           // to an array member: which element
    HelpOf help_of = nullptr;          // a help made when shown, in place of help
    // A choice the option takes when given without a value ("--sort" alone); its value is
    // then "--sort=x", or "--sort x" where x is one of the choices. Null: the value is needed.
    const char* bare = nullptr;
};

// A command's argument that is no option: one, or (to a list) one or more; none or one when
// optional.
struct ArgumentSpec {
    const char* name;  // "SLOVO"
    const char* help;
    Binding to;
    bool optional = false;
};

// How a command is run: its request made empty, then run once the command line is read.
// Made by runs<run_function> (bind.h).
struct Runner {
    std::string_view request;  // the request's type, as bind.h names it
    void (*start)(std::any& request);
    int (*run)(const std::any& request);
};

struct CommandSpec {
    const char* name;
    const char* description;
    const ArgumentSpec* argument;  // null: none
    std::span<const OptionSpec> options;
    Runner runs;
    const char* exit_status = nullptr;  // what its exit status says; null: the tool's own text
};

// The commands in the order the tool's help lists them.
std::span<const CommandSpec> command_specs();
// The command of that name; null for none.
const CommandSpec* command_named(std::string_view name);

// What the help shows of an option's value: its name, or its choices as "book|folder".
std::string value_name(const OptionSpec& option);
// The choice of that name; null for none.
const Choice* choice_named(const Choices& choices, std::string_view name);
// The listed choices with their notes, for the help: "vcard (3.0, výchozí), vcard4 nebo csv".
std::string choices_in_help(const Choices& choices);
// Why a value given (as UTF-8) is none of the option's choices.
std::string not_a_choice(const OptionSpec& option, std::string_view given);

// The tool's own options, in the help.
inline constexpr const char* help_option_help = "Vypíše nápovědu (i k příkazu)";
inline constexpr const char* version_option_help = "Vypíše verzi";
inline constexpr const char* folder_option_help = "Složka s adresar.dat (jinak aktuální)";
