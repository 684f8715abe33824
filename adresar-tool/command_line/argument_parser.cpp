// getopt_long keeps its place in globals of the C library (optind, optarg, optopt): they are
// set and read here only, one scan after another, each started afresh with optind = 0 (glibc
// and MinGW-w64 both reinitialise on it). Its own messages are off (opterr = 0); the tool's
// are Czech.
#include "adresar-tool/command_line/argument_parser.h"

#include <getopt.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adresar-tool/command_line/command_table.h"
#include "platform/text.h"

namespace {

// getopt_long's codes: the short options' own letters, above any character the rest.
constexpr int folder_code = 'C';
constexpr int help_code = 'h';
constexpr int version_code = 256;
constexpr int first_command_option = 257;  // a command's option: this plus its place
constexpr int argument_code = 1;  // an argument that is no option ("-" in front of optstring)

// "+": the tool's options stop at the command. ":": a missing value told from an unknown
// option.
constexpr const char* tool_short_options = "+:hC:";
// "-": the command's arguments returned where they stand, so that its options may follow
// them. The tool's options are taken here too, as they always were.
constexpr const char* command_short_options = "-:hC:";

constexpr option tool_long_options[] = {{"help", no_argument, nullptr, help_code},
                                        {"version", no_argument, nullptr, version_code},
                                        {nullptr, 0, nullptr, 0}};

// The arguments as getopt_long takes them: pointers to texts of its own.
class Arguments {
  public:
    explicit Arguments(const std::vector<std::string>& args) : texts_(args) {
        if (texts_.empty()) {
            texts_.emplace_back("adresar-tool");
        }
        for (std::string& text : texts_) {
            pointers_.push_back(text.data());
        }
        pointers_.push_back(nullptr);
    }
    [[nodiscard]] int count() const { return static_cast<int>(texts_.size()); }
    [[nodiscard]] const std::string& at(int i) const { return texts_[static_cast<std::size_t>(i)]; }
    // From `first` on, with `first` in the place of the program's name.
    [[nodiscard]] char* const* from(int first) { return pointers_.data() + first; }
    [[nodiscard]] std::vector<std::string> from_on(int first) const {
        return {texts_.begin() + first, texts_.end()};
    }

  private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

// An option of the tool's own, or of the command's.
struct KnownOption {
    const char* long_name;  // null: a short option only (-C)
    bool takes_value;
    const OptionSpec* of_command;  // null: one of the tool's
    std::size_t place;             // of_command: its place in the command's table
};

std::optional<KnownOption> known_option(const CommandSpec* command, int code) {
    switch (code) {
        case help_code:
            return KnownOption{"help", false, nullptr, 0};
        case version_code:
            return KnownOption{"version", false, nullptr, 0};
        case folder_code:
            return KnownOption{nullptr, true, nullptr, 0};
        default:
            break;
    }
    const int place = code - first_command_option;
    if (command == nullptr || place < 0 ||
        static_cast<std::size_t>(place) >= command->options.size()) {
        return std::nullopt;
    }
    const OptionSpec& o = command->options[static_cast<std::size_t>(place)];
    return KnownOption{o.name, o.to.takes != Takes::nothing, &o, static_cast<std::size_t>(place)};
}

// The command's options for getopt_long, after the tool's own.
std::vector<option> long_options_of(const CommandSpec& command) {
    std::vector<option> options(std::begin(tool_long_options), std::end(tool_long_options) - 1);
    int code = first_command_option;
    for (const OptionSpec& o : command.options) {
        const int has_arg = o.to.takes == Takes::nothing ? no_argument
                            : o.bare != nullptr          ? optional_argument
                                                         : required_argument;
        options.push_back({o.name, has_arg, nullptr, code++});
    }
    options.push_back({nullptr, 0, nullptr, 0});
    return options;
}

// Whether the element names its long option whole: getopt_long takes any unambiguous start.
bool whole_name(std::string_view element, const KnownOption& o) {
    if (!element.starts_with("--")) {
        return true;  // a short option
    }
    return o.long_name != nullptr && element.substr(2, element.find('=') - 2) == o.long_name;
}

// An option's name as given, without a value after "=": "--format", "-x".
std::string given_name(std::string_view element, int code) {
    if (element.starts_with("--")) {
        return platform::argument_utf8(element.substr(0, element.find('=')));
    }
    return platform::argument_utf8(std::string{'-', static_cast<char>(code)});
}

std::string option_name(const OptionSpec& o) {
    std::string name = "--";
    name += o.name;
    return name;
}

// What has been read so far. A usage error does not stop the reading: --version and --help
// after it still count.
class Reading {
  public:
    // From the command's name on, its options are known too.
    void enter(const CommandSpec& command) {
        command_ = &command;
        given_.assign(command.options.size(), false);
        command.runs.start(parsed_.request);
    }

    // What getopt_long returned for the element (its text), optarg and optopt as it left them.
    void take(int code, std::string_view element) {
        if (code == argument_code) {
            take_argument(optarg);
            return;
        }
        const bool refused = code == '?' || code == ':';
        const int option_code = refused ? optopt : code;
        const std::optional<KnownOption> o = known_option(command_, option_code);
        if (!o || !whole_name(element, *o)) {
            found("neznámá volba: " + given_name(element, option_code));
        } else if (refused) {
            // "?" in glibc, ":" in MinGW-w64 for a value given to an option that takes none.
            found((o->takes_value ? "volbě chybí hodnota: " : "volba nepřijímá hodnotu: ") +
                      given_name(element, option_code),
                  o->of_command != nullptr ? command_ : nullptr);
        } else if (o->of_command != nullptr) {
            command_option(*o);
        } else {
            tool_option(code);
        }
    }

    void take_argument(std::string_view argument) { arguments_.emplace_back(argument); }

    // After an option given bare ("--sort"): true, the value taken, when next is one of its
    // choices ("--sort jmeno").
    bool took_value_after_bare(const std::string& next) {
        const OptionSpec* o = std::exchange(bare_, nullptr);
        if (o == nullptr || choice_named(*o->choices, next) == nullptr) {
            return false;
        }
        put_choice(*o, next.c_str());
        return true;
    }

    // The command's arguments that are no options, once all are read: each where the command
    // has room for it.
    void place_arguments(const std::vector<std::string>& after_end_of_options) {
        arguments_.insert(arguments_.end(), after_end_of_options.begin(),
                          after_end_of_options.end());
        const ArgumentSpec* wanted = command_->argument;
        const std::size_t room = wanted == nullptr                 ? 0
                                 : wanted->to.takes == Takes::each ? arguments_.size()
                                                                   : std::size_t{1};
        if (arguments_.size() > room) {
            found("nečekaný argument: " + joined(room));
        } else if (wanted != nullptr && !wanted->optional && arguments_.empty()) {
            found(std::string("chybí argument ") + wanted->name);
        }
        for (std::size_t i = 0; i < arguments_.size() && i < room; ++i) {
            wanted->to.put(parsed_.request, 0, arguments_[i].c_str(), 0);
        }
    }

    void check_exclusions() {
        const auto options = command_->options;
        for (std::size_t i = 0; i < options.size(); ++i) {
            for (std::size_t j = 0; options[i].excludes != nullptr && j < options.size(); ++j) {
                if (given_[i] && given_[j] &&
                    options[j].name == std::string_view(options[i].excludes)) {
                    found(option_name(options[i]) + " a " + option_name(options[j]) +
                          " nelze použít zároveň");
                    return;
                }
            }
        }
    }

    // A problem with the command's options or arguments: its help tells them.
    void found(std::string message) { found(std::move(message), command_); }

    // help_for: the command whose help tells what is wrong; null: the tool's.
    void found(std::string message, const CommandSpec* help_for) {
        if (problem_.empty()) {
            problem_ = std::move(message);
            parsed_.help_for = help_for;
        }
    }

    // What was asked for: the version before the help before a usage error.
    ParsedArguments outcome() {
        ParsedArguments& p = parsed_;
        p.command = command_;
        if (version_) {
            p.asked = Asked::version;
        } else if (help_) {
            p.asked = Asked::help;
        } else if (!problem_.empty()) {
            p.asked = Asked::usage_error;
            p.error = std::move(problem_);
        } else {
            p.asked = command_ != nullptr ? Asked::run : Asked::usage_error;
        }
        return std::move(p);
    }

  private:
    void tool_option(int code) {
        if (code == help_code) {
            help_ = true;
        } else if (code == version_code) {
            version_ = true;
        } else {
            if (folder_given_) {
                found("volbu lze zadat jen jednou: -C", nullptr);
            }
            folder_given_ = true;
            parsed_.folder = optarg;
        }
    }

    void command_option(const KnownOption& o) {
        const OptionSpec& declared = *o.of_command;
        if (given_[o.place] && declared.to.takes == Takes::one) {
            found("volbu lze zadat jen jednou: " + option_name(declared));
        }
        given_[o.place] = true;
        const char* value = o.takes_value ? optarg : "";
        if (value == nullptr) {  // given bare: its value may follow as the next argument
            value = declared.bare;
            bare_ = &declared;
        }
        if (declared.choices == nullptr) {
            declared.to.put(parsed_.request, declared.element, value, 0);
        } else if (*value != '\0') {  // "--format=" leaves the default, as it always did
            put_choice(declared, value);
        }
    }

    // A value that must be one of the option's choices.
    void put_choice(const OptionSpec& declared, const char* value) {
        const Choice* c = choice_named(*declared.choices, value);
        if (c == nullptr) {
            found(not_a_choice(declared, platform::argument_utf8(value)));
            return;
        }
        declared.to.put(parsed_.request, declared.element, value, c->value);
    }

    // The arguments from `from` on, joined by spaces, as UTF-8 for a message.
    [[nodiscard]] std::string joined(std::size_t from) const {
        std::string all;
        for (std::size_t i = from; i < arguments_.size(); ++i) {
            if (!all.empty()) {
                all += ' ';
            }
            all += platform::argument_utf8(arguments_[i]);
        }
        return all;
    }

    const CommandSpec* command_ = nullptr;
    ParsedArguments parsed_;
    bool help_ = false;
    bool version_ = false;
    bool folder_given_ = false;
    std::vector<bool> given_;           // the command's options by their place
    const OptionSpec* bare_ = nullptr;  // the option just given without its value
    std::vector<std::string> arguments_;
    std::string problem_;  // the first one met, in the order of the arguments
};

// "-1", "-20", "-1x": an argument, never an option (no option is a digit), as the command
// line was read before. A slot or a word given so reaches the command, which tells what is
// wrong with it.
bool digit_after_dash(std::string_view element) {
    return element.size() > 1 && element[0] == '-' && element[1] >= '0' && element[1] <= '9';
}

// The scans of getopt_long over the arguments from `first` on (`first` itself in the place of
// the program's name); returns where they stopped. getopt_long would take "-1" for options:
// the scan stops before one and, where arguments go on (the command's), takes it as an
// argument and starts again after it.
int scan(Arguments& args, int first, const char* short_options, const option* long_options,
         Reading& r) {
    const bool arguments_go_on = short_options[0] == '-';
    int base = first;
    bool inside_element = false;  // getopt_long in the middle of "-hx"
    optind = 0;
    opterr = 0;
    for (;;) {
        const int element = base + (optind == 0 ? 1 : optind);
        if (!inside_element && element < args.count() && digit_after_dash(args.at(element))) {
            if (!arguments_go_on) {
                return element;
            }
            r.take_argument(args.at(element));
            base = element;
            optind = 0;
            continue;
        }
        const int code =
            getopt_long(args.count() - base, args.from(base), short_options, long_options, nullptr);
        if (code == -1) {
            return base + optind;
        }
        inside_element = base + optind == element;
        r.take(code, args.at(element));
        const int next = base + optind;
        if (!inside_element && next < args.count() && r.took_value_after_bare(args.at(next))) {
            ++optind;
        }
    }
}

std::string command_names() {
    std::string names;
    const auto specs = command_specs();
    for (std::size_t i = 0; i < specs.size(); ++i) {
        if (i > 0) {
            names += i + 1 == specs.size() ? " nebo " : ", ";
        }
        names += specs[i].name;
    }
    return names;
}

}  // namespace

ParsedArguments parse_arguments(const std::vector<std::string>& given) {
    Arguments args(given);
    Reading r;
    const int at = scan(args, 0, tool_short_options, tool_long_options, r);
    if (at >= args.count()) {
        r.found("chybí příkaz: " + command_names());
        return r.outcome();
    }
    const CommandSpec* command = command_named(args.at(at));
    if (command == nullptr) {
        r.found("neznámý příkaz: " + platform::argument_utf8(args.at(at)));
        return r.outcome();
    }
    r.enter(*command);
    const std::vector<option> long_options = long_options_of(*command);
    const int end = scan(args, at, command_short_options, long_options.data(), r);
    r.place_arguments(args.from_on(end));
    r.check_exclusions();
    return r.outcome();
}
