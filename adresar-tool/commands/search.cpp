// list, find and mutt-query: the entries for people to read, and for a mail program to ask.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "adresar-tool/commands/commands.h"
#include "adresar-tool/entry/entry_view.h"
#include "adresar-tool/text/book_errors.h"
#include "adresar-tool/text/say.h"
#include "base/cp852.h"
#include "base/fold.h"
#include "book/book.h"
#include "formats/entry/contact.h"
#include "formats/entry/telephone.h"
#include "platform/text.h"

namespace {

constexpr std::size_t telephone_fields[] = {field::telefon, field::mobil};

// Each code page 852 byte folded, so that a record is folded without converting it first.
const std::array<std::string, 256>& folded_bytes() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) {
            t[b] = fold(cp852_to_utf8(std::string(1, static_cast<char>(b))));
        }
        return t;
    }();
    return table;
}

// The ten texts of a record folded, one line each, so that no word is found across two fields.
void fold_record(const polozka& pol, std::string& out) {
    const auto& table = folded_bytes();
    out.clear();
    for (std::size_t i = 0; i < field_count; ++i) {
        for (const char ch : stored_text(pol, i)) {
            out += table[static_cast<unsigned char>(ch)];
        }
        out += '\n';
    }
}

// A word to find: folded, and when it is written as a telephone number, its digits too.
struct Needle {
    std::string folded;
    std::string digits;  // empty: the word is no number
};

// True when the word's digits occur among those of one of the entry's telephones, a +420 or
// 00420 prefix aside on either side: 777111222 finds "+420 777 111 222".
bool in_telephones(const Needle& needle, const polozka& pol) {
    return !needle.digits.empty() &&
           std::any_of(std::begin(telephone_fields), std::end(telephone_fields),
                       [&](std::size_t i) {
                           return telephone_digits(stored_text(pol, i)).find(needle.digits) !=
                                  std::string::npos;
                       });
}

// Calls each for every entry in which every word occurs in some field; false when the book
// cannot be read.
template <typename Each>
bool for_each_match(const std::vector<std::string>& words, Each each) {
    std::vector<Needle> needles;
    for (const std::string& w : words) {
        const std::string text = platform::argument_utf8(w);
        needles.push_back(
            {fold(text), written_as_telephone(text) ? telephone_digits(text) : std::string()});
    }
    std::string folded;
    return !told(Book().read_entries([&](std::int32_t slot, const polozka& pol) {
        fold_record(pol, folded);
        for (const Needle& needle : needles) {
            if (folded.find(needle.folded) == std::string::npos && !in_telephones(needle, pol)) {
                return true;
            }
        }
        each(slot, pol);
        return true;
    }));
}

}  // namespace

int run_list(const ListRequest& request) {
    if (request.sort) {
        return run_sorted_list(*request.sort);
    }
    const bool read = !told(Book().read_entries([](std::int32_t slot, const polozka& pol) {
        say(list_line(slot, pol));
        return true;
    }));
    return finish_output() && read ? exit_ok : exit_failure;
}

int run_find(const FindRequest& request) {
    long found = 0;
    const bool read = for_each_match(request.words, [&](std::int32_t slot, const polozka& pol) {
        say(found > 0 ? "\n" : "");
        say(whole_entry(slot, contact_of(pol)));
        ++found;
    });
    if (!finish_output() || !read) {
        return exit_failure;
    }
    if (found == 0) {
        tell("nic nenalezeno");
        return exit_nothing;
    }
    return exit_ok;
}

namespace {

// True when a stored e-mail may be the start of a longer address: it fills its field to the last
// character and does not end as a whole address ends (an "@" after a name, then a domain whose
// last part is two letters or more), as the addresses a book kept cut before the tool stored
// them whole or not at all do ("jaroslav.novy-kontakt@mestskyu"). An address that fits the field
// exactly is a whole one.
bool may_be_cut(std::string_view email) {
    if (email.size() < field_room(field::email)) {
        return false;
    }
    const std::size_t at = email.rfind('@');
    if (at == std::string_view::npos || at == 0) {
        return true;
    }
    const std::string_view domain = email.substr(at + 1);
    const std::size_t dot = domain.rfind('.');
    if (dot == std::string_view::npos || dot == 0) {
        return true;
    }
    const std::string_view last = domain.substr(dot + 1);
    return last.size() < 2 || !std::all_of(last.begin(), last.end(), [](char ch) {
               return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
           });
}

}  // namespace

int run_mutt_query(const FindRequest& request) {
    // The first line is a message for the mail program's status line; the lines after it are
    // address, name and other, separated by tabs. Entries without an e-mail are no answer, and
    // neither is one that may have been cut (may_be_cut): a mail sent to it would go astray.
    std::vector<std::string> answers;
    long maybe_cut = 0;
    const bool read = for_each_match(request.words, [&](std::int32_t, const polozka& pol) {
        const std::string_view stored = stored_text(pol, field::email);
        if (stored.empty()) {
            return;
        }
        if (may_be_cut(stored)) {
            ++maybe_cut;
            return;
        }
        const Contact c = contact_of(pol);
        std::string other = c.text[field::telefon];
        if (!c.text[field::mobil].empty()) {
            other += (other.empty() ? "" : ", ") + c.text[field::mobil];
        }
        answers.push_back(shown(c.text[field::email]) + "\t" + shown(full_name(c)) + "\t" +
                          shown(other) + "\n");
    });
    if (!read) {
        finish_output();
        return exit_failure;
    }
    const long found = static_cast<long>(answers.size());
    const std::string left_out =
        maybe_cut == 0 ? ""
                       : " (vynecháno e-mailů, které vyplňují celé pole a vypadají zkrácené: " +
                             std::to_string(maybe_cut) + ")";
    say(found == 0 ? "V adresáři nic nenalezeno" + left_out + "\n"
                   : "Nalezeno v adresáři" + left_out + ":\n");
    for (const std::string& answer : answers) {
        say(answer);
    }
    if (!finish_output()) {
        return exit_failure;
    }
    return found > 0 ? exit_ok : exit_nothing;
}
