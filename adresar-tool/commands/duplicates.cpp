// duplicates: the groups of entries that are likely one person, one a line, by the rule of
// duplicates/likeness.h. Each entry is compared only with those that share an e-mail, a
// telephone number or a name with it (duplicates/likeness_index.h), so a full book takes one
// pass.
#include <string>
#include <vector>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/duplicates/groups.h"
#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "formats/entry/contact.h"

namespace {

// "12 40: Jan Novák <jan@firma.cz>; Jan Novak (stejný e-mail)", and for more than two the
// pairs that joined them: "(12 a 40: stejný e-mail; 40 a 41: stejný telefon)".
std::string group_line(const DuplicateGroup& group, const std::vector<std::int32_t>& slots,
                       const std::vector<std::string>& shown_as) {
    // Appended piece by piece: GCC 12 takes "" + std::string for overlapping copies
    // (-Wrestrict).
    std::string line;
    for (const int m : group.members) {
        if (!line.empty()) {
            line += ' ';
        }
        line += std::to_string(slots[static_cast<std::size_t>(m)]);
    }
    line += ":";
    for (std::size_t i = 0; i < group.members.size(); ++i) {
        line += i == 0 ? " " : "; ";
        line += shown_as[static_cast<std::size_t>(group.members[i])];
    }
    std::string why;
    for (const Link& link : group.links) {
        if (!why.empty()) {
            why += "; ";
        }
        if (group.members.size() > 2) {
            why += std::to_string(slots[static_cast<std::size_t>(link.a)]);
            why += " a ";
            why += std::to_string(slots[static_cast<std::size_t>(link.b)]);
            why += ": ";
        }
        why += likeness_reasons(link.likeness);
    }
    return line + " (" + why + ")\n";
}

}  // namespace

int run_duplicates() {
    std::vector<PersonKeys> keys;
    std::vector<std::int32_t> slots;
    std::vector<std::string> shown_as;
    Contact c;
    if (told(Book().read_entries(
            [&](std::int32_t slot, const polozka& pol) {
                fill_contact(c, pol);
                keys.push_back(person_keys(stored_texts(pol)));
                slots.push_back(slot);
                shown_as.push_back(described(c));
                return true;
            },
            [&](std::int32_t entries) {
                keys.reserve(static_cast<std::size_t>(entries));
                slots.reserve(static_cast<std::size_t>(entries));
                shown_as.reserve(static_cast<std::size_t>(entries));
            }))) {
        return exit_failure;
    }
    const std::vector<DuplicateGroup> groups = duplicate_groups(keys);
    for (const DuplicateGroup& group : groups) {
        say(group_line(group, slots, shown_as));
    }
    if (!finish_output()) {
        return exit_failure;
    }
    if (groups.empty()) {
        tell("žádné položky, které by byly nejspíš jedna osoba");
        return exit_nothing;
    }
    return exit_ok;
}
