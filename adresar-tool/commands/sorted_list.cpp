// list --sort: the entries in Czech order of a field, each line as list writes it. Entries
// whose field is empty come last; equal texts keep their slot order.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/say.h"
#include "book/book.h"
#include "formats/entry/contact.h"
#include "platform/collation.h"

namespace {

struct Sorted {
    bool empty;        // no text to sort by: after the others
    std::string key;   // the field's sort key
    std::string then;  // prijmeni: the given name's
    std::int32_t slot;
    std::string line;
};

std::size_t field_of(SortField f) {
    switch (f) {
        case SortField::jmeno:
            return field::jmeno;
        case SortField::email:
            return field::email;
        case SortField::psc:
            return field::psc;
        case SortField::prijmeni:
            break;
    }
    return field::prijmeni;
}

}  // namespace

int run_sorted_list(SortField sort) {
    std::string why;
    const auto collator = platform::czech_collator(why);
    if (!collator) {
        tell(why);
        return exit_failure;
    }
    const std::size_t by = field_of(sort);
    std::vector<Sorted> lines;
    const bool read = !told(Book().read_entries([&](std::int32_t slot, const polozka& pol) {
        const Contact c = contact_of(pol);
        Sorted s{c.text[by].empty(), collator->key(c.text[by]), {}, slot, list_line(slot, pol)};
        if (sort == SortField::prijmeni) {
            s.then = collator->key(c.text[field::jmeno]);
        }
        lines.push_back(std::move(s));
        return true;
    }));
    std::stable_sort(lines.begin(), lines.end(), [](const Sorted& a, const Sorted& b) {
        return std::tie(a.empty, a.key, a.then) < std::tie(b.empty, b.key, b.then);
    });
    for (const Sorted& s : lines) {
        say(s.line);
    }
    return finish_output() && read ? exit_ok : exit_failure;
}
