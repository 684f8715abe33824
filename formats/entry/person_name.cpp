#include "formats/entry/person_name.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Titles written before a name: Czech academic degrees and the common forms of address.
constexpr std::array<std::string_view, 38> titles_before = {
    "bc.",    "bca.",   "ing.",     "ing.arch.", "arch.",      "mga.",  "mgr.",    "mudr.",
    "mddr.",  "mvdr.",  "pharmdr.", "phdr.",     "rndr.",      "judr.", "paeddr.", "thdr.",
    "thlic.", "thmgr.", "rsdr.",    "icdr.",     "iclic.",     "phmr.", "dr.",     "drs.",
    "doc.",   "prof.",  "as.",      "dipl.",     "dipl.-ing.", "mr.",   "mrs.",    "ms.",
    "mr",     "mrs",    "ms",       "miss",      "dr",         "prof"};

// Titles written after a name, behind a comma.
constexpr std::array<std::string_view, 16> titles_after = {
    "ph.d.", "phd.", "phd",   "th.d.", "csc.", "drsc.", "dsc.", "dis.",
    "mba",   "mpa",  "ll.m.", "llm",   "msc.", "bsc.",  "mph",  "dr.h.c."};

// Words after a surname that belong to it: the younger, the elder, and their English forms.
constexpr std::array<std::string_view, 9> generations = {"ml.", "st.", "jr.", "jr", "sr.",
                                                         "sr",  "ii",  "iii", "iv"};

std::string lower_ascii(std::string_view word) {
    std::string out(word);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char ch) { return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch; });
    return out;
}

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& list, std::string_view word) {
    const std::string low = lower_ascii(word);
    return std::find(list.begin(), list.end(), low) != list.end();
}

bool is_space(char ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (is_space(text.front()) || text.front() == ',')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (is_space(text.back()) || text.back() == ',')) {
        text.remove_suffix(1);
    }
    return text;
}

// The words of text, split at white space (a no-break space too).
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const bool nbsp = text.substr(at, 2) == "\xC2\xA0";
        if (is_space(text[at]) || nbsp) {
            at += nbsp ? 2 : 1;
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !is_space(text[end]) && text.substr(end, 2) != "\xC2\xA0") {
            ++end;
        }
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string joined(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (!out.empty()) {
            out += ' ';
        }
        out += words[i];
    }
    return out;
}

void add_title(std::string& titles, std::string_view title) {
    if (!titles.empty()) {
        titles += ' ';
    }
    titles += title;
}

// Takes the titles that lead words off them, into titles.
void take_leading_titles(std::vector<std::string_view>& words, std::string& titles) {
    std::size_t n = 0;
    while (n < words.size() && is_title(trim(words[n]))) {
        add_title(titles, trim(words[n]));
        ++n;
    }
    words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(n));
}

// The part after the last comma when it holds titles alone ("Ph.D., MBA"); text keeps the rest.
std::string trailing_titles(std::string_view& text) {
    std::string titles;
    for (;;) {
        const std::size_t comma = text.rfind(',');
        if (comma == std::string_view::npos) {
            return titles;
        }
        const std::vector<std::string_view> tail = words_of(text.substr(comma + 1));
        if (tail.empty() || !std::all_of(tail.begin(), tail.end(), [](std::string_view w) {
                return listed(titles_after, w);
            })) {
            return titles;
        }
        titles = joined(tail, 0, tail.size()) + (titles.empty() ? "" : " ") + titles;
        text = trim(text.substr(0, comma));
    }
}

std::string_view unquoted(std::string_view text) {
    text = trim(text);
    while (text.size() >= 2 && ((text.front() == '"' && text.back() == '"') ||
                                (text.front() == '\'' && text.back() == '\''))) {
        text = trim(text.substr(1, text.size() - 2));
    }
    return text;
}

}  // namespace

bool is_title(std::string_view word) {
    return listed(titles_before, word) || listed(titles_after, word);
}

bool is_generation(std::string_view word) {
    return listed(generations, word) || listed(generations, std::string(word) + ".");
}

PersonName split_person_name(std::string_view whole) {
    PersonName name;
    std::string_view text = unquoted(whole);
    const std::string after = trailing_titles(text);

    std::vector<std::string_view> words = words_of(text);
    take_leading_titles(words, name.titul);

    // "Surname, Given": the comma stands in the word it ends.
    const auto comma = std::find_if(words.begin(), words.end(), [](std::string_view w) {
        return w.find(',') != std::string_view::npos;
    });
    if (comma != words.end()) {
        const std::string rest =
            std::string(text.substr(static_cast<std::size_t>(words.front().data() - text.data())));
        const std::size_t at = rest.find(',');
        std::vector<std::string_view> surname =
            words_of(trim(std::string_view(rest).substr(0, at)));
        std::vector<std::string_view> given = words_of(trim(std::string_view(rest).substr(at + 1)));
        take_leading_titles(given, name.titul);
        name.prijmeni = joined(surname, 0, surname.size());
        // A second comma has no meaning in a name: its words go with the given names.
        for (std::string_view& w : given) {
            w = trim(w);
        }
        given.erase(std::remove(given.begin(), given.end(), std::string_view()), given.end());
        name.jmeno = joined(given, 0, given.size());
    } else if (!words.empty()) {
        std::size_t surname_from = words.size() - 1;
        if (surname_from > 0 && listed(generations, words.back())) {
            --surname_from;
        }
        name.prijmeni = joined(words, surname_from, words.size());
        name.jmeno = joined(words, 0, surname_from);
    }
    if (!after.empty()) {
        add_title(name.titul, after);
    }
    return name;
}

namespace {

// The whole name without the titles the parts give, which stand before the rest of it, known as
// titles or not ("a Novák" beside the title "a").
std::string_view without_titles(std::string_view whole, const std::string& titles) {
    const auto blank_ends = [](std::string_view text) {
        while (!text.empty() && is_space(text.front())) {
            text.remove_prefix(1);
        }
        while (!text.empty() && is_space(text.back())) {
            text.remove_suffix(1);
        }
        return text;
    };
    whole = blank_ends(whole);
    if (titles.empty() || whole.substr(0, titles.size()) != titles) {
        return whole;
    }
    if (whole.size() == titles.size()) {
        return {};
    }
    return is_space(whole[titles.size()]) ? blank_ends(whole.substr(titles.size())) : whole;
}

}  // namespace

void place_person_name(Contact& c, std::string given, std::string surname, std::string titles,
                       std::string_view whole) {
    const std::string_view rest = without_titles(whole, titles);
    if (given.empty() && surname.empty()) {
        PersonName name = split_person_name(rest);
        if (!name.titul.empty()) {
            add_title(titles, name.titul);
        }
        c.text[field::titul] = std::move(titles);
        c.text[field::jmeno] = std::move(name.jmeno);
        c.text[field::prijmeni] = std::move(name.prijmeni);
        return;
    }
    if (!rest.empty() && (given.empty() || surname.empty() || titles.empty())) {
        PersonName name = split_person_name(rest);
        // A part the format left empty, where the whole name agrees with the parts it gave:
        // written as "Given Surname" or as "Surname Given".
        const bool reversed = !name.jmeno.empty() && (given.empty() || name.prijmeni == given) &&
                              (surname.empty() || name.jmeno == surname) &&
                              !(name.jmeno == given && name.prijmeni == surname);
        if (reversed) {
            std::swap(name.jmeno, name.prijmeni);
        }
        const bool agrees =
            (given.empty() || name.jmeno == given) && (surname.empty() || name.prijmeni == surname);
        if (agrees) {
            given = std::move(name.jmeno);
            surname = std::move(name.prijmeni);
            if (titles.empty()) {
                titles = std::move(name.titul);
            }
        }
    }
    c.text[field::titul] = std::move(titles);
    c.text[field::jmeno] = std::move(given);
    c.text[field::prijmeni] = std::move(surname);
}
