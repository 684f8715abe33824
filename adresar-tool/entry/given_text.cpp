#include "adresar-tool/entry/given_text.h"

#include "adresar-tool/text/misfits.h"
#include "adresar-tool/text/say.h"
#include "formats/entry/contact.h"
#include "platform/text.h"

std::string_view without_blank_ends(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string field_name_list() {
    std::string list;
    for (const std::string_view name : field_names) {
        list += (list.empty() ? "" : ", ") + std::string(name);
    }
    return list;
}

bool given_text(std::size_t i, std::string_view argument, std::string& utf8) {
    std::string converted;
    const bool characters = platform::argument_text(argument, converted);
    utf8 = std::string(without_blank_ends(converted));
    std::vector<std::string> refusals = refusal_lines(refusals_of_text(i, utf8));
    if (!characters) {
        refusals.insert(refusals.begin(), std::string(field_label(i)) +
                                              ": bajty, které nejsou znaky znakové sady terminálu");
    }
    for (const std::string& why : refusals) {
        tell(why);
    }
    return refusals.empty();
}

bool given_assignment(std::string_view argument, std::size_t& i, std::string& utf8) {
    const std::size_t equals = argument.find('=');
    const int found =
        equals == std::string_view::npos ? -1 : field_by_name(argument.substr(0, equals));
    if (found < 0) {
        tell("--set chce POLE=TEXT, POLE jedno z: " + field_name_list() + " (dostalo „" +
             platform::argument_utf8(argument) + "“)");
        return false;
    }
    i = static_cast<std::size_t>(found);
    return given_text(i, argument.substr(equals + 1), utf8);
}

bool given_assignments(const std::vector<std::string>& sets, GivenTexts& given) {
    given = {};
    bool ok = true;
    for (const std::string& set : sets) {
        std::size_t i = 0;
        std::string text;
        if (!given_assignment(set, i, text)) {
            ok = false;
        } else if (given[i]) {
            tell("pole " + std::string(field_names[i]) + " je v --set dvakrát");
            ok = false;
        } else {
            given[i] = std::move(text);
        }
    }
    return ok;
}
