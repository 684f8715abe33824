// What the help and the messages say of an option's value, from its row: its name, the choices
// it allows.
#include <string>
#include <string_view>

#include "adresar-tool/command_line/command_table.h"

namespace {

// The listed choices' names: "a, b, c", or with `last` before the last one ("a, b nebo c").
std::string listed(const Choices& choices, std::string_view between, std::string_view last,
                   bool with_notes) {
    std::size_t count = 0;
    for (const Choice& c : choices.list) {
        count += c.listed ? 1 : 0;
    }
    std::string text;
    std::size_t n = 0;
    for (const Choice& c : choices.list) {
        if (!c.listed) {
            continue;
        }
        if (n > 0) {
            text += n + 1 == count ? last : between;
        }
        text += c.name;
        if (with_notes && c.note != nullptr) {
            text += ' ';
            text += c.note;
        }
        ++n;
    }
    return text;
}

// Names listed after a comma each, unless one of them is a comma: then after spaces.
std::string_view name_separator(const Choices& choices) {
    for (const Choice& c : choices.list) {
        if (std::string_view(c.name).find(',') != std::string_view::npos) {
            return " ";
        }
    }
    return ", ";
}

}  // namespace

std::string value_name(const OptionSpec& option) {
    if (option.value != nullptr || option.choices == nullptr) {
        return option.value != nullptr ? option.value : "";
    }
    return listed(*option.choices, "|", "|", false);
}

const Choice* choice_named(const Choices& choices, std::string_view name) {
    for (const Choice& c : choices.list) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

std::string choices_in_help(const Choices& choices) {
    return listed(choices, ", ", " nebo ", true);
}

std::string not_a_choice(const OptionSpec& option, std::string_view given) {
    const Choices& choices = *option.choices;
    if (choices.unknown == nullptr) {
        return std::string("--") + option.name + " chce " + listed(choices, ", ", " nebo ", false) +
               ", ne „" + std::string(given) + "“";
    }
    const std::string_view between = name_separator(choices);
    return std::string(choices.unknown) + " " + std::string(given) + " (" +
           listed(choices, between, between, false) + ")";
}
