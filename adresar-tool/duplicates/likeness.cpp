#include "adresar-tool/duplicates/likeness.h"

#include <vector>

namespace {

std::vector<std::string_view> words_of(std::string_view name) {
    std::vector<std::string_view> words;
    while (!name.empty()) {
        const std::size_t space = name.find(' ');
        words.push_back(name.substr(0, space));
        name = space == std::string_view::npos ? std::string_view() : name.substr(space + 1);
    }
    return words;
}

// True when every word of part (sorted) is among those of whole (sorted), each once.
bool words_within(std::string_view part, std::string_view whole) {
    const std::vector<std::string_view> p = words_of(part);
    const std::vector<std::string_view> w = words_of(whole);
    std::size_t at = 0;
    for (const std::string_view word : p) {
        while (at < w.size() && w[at] < word) {
            ++at;
        }
        if (at == w.size() || w[at] != word) {
            return false;
        }
        ++at;
    }
    return true;
}

Likeness::Names names_of(const PersonKeys& a, const PersonKeys& b) {
    if (a.name.empty() || b.name.empty()) {
        return Likeness::Names::none;
    }
    if (a.name == b.name) {
        return Likeness::Names::same;
    }
    return words_within(a.name, b.name) || words_within(b.name, a.name) ? Likeness::Names::part
                                                                        : Likeness::Names::differ;
}

// Two texts compared when both are there: same, or other.
void compare(const std::string& a, const std::string& b, bool& same, bool& other) {
    same = !a.empty() && a == b;
    other = !a.empty() && !b.empty() && a != b;
}

void telephones(const PersonKeys& a, const PersonKeys& b, Likeness& l) {
    bool a_has = false;
    bool b_has = false;
    for (const std::string& x : a.telephones) {
        a_has = a_has || !x.empty();
        for (const std::string& y : b.telephones) {
            b_has = b_has || !y.empty();
            l.same_telephone = l.same_telephone || (!x.empty() && x == y);
        }
    }
    l.other_telephone = a_has && b_has && !l.same_telephone;
}

void addresses(const PersonKeys& a, const PersonKeys& b, Likeness& l) {
    const bool other_postcode =
        !a.postcode.empty() && !b.postcode.empty() && a.postcode != b.postcode;
    compare(a.street, b.street, l.same_address, l.other_address);
    l.same_address = l.same_address && !other_postcode;
    l.other_address = l.other_address || (!a.street.empty() && !b.street.empty() && other_postcode);
}

}  // namespace

bool Likeness::apart() const {
    return names == Names::differ || (other_email && other_telephone);
}

bool Likeness::one_person() const {
    if (apart()) {
        return false;
    }
    const bool nothing_differs = !other_email && !other_telephone && !other_address && !other_url;
    const bool same_name = names == Names::same && name_words >= 2;
    return same_email || (same_telephone && (names == Names::same || names == Names::none)) ||
           (same_name && (same_address || same_url || nothing_differs));
}

Likeness likeness(const PersonKeys& a, const PersonKeys& b) {
    Likeness l;
    l.names = names_of(a, b);
    l.name_words = std::min(a.name_words, b.name_words);
    compare(a.email, b.email, l.same_email, l.other_email);
    telephones(a, b, l);
    addresses(a, b, l);
    compare(a.url, b.url, l.same_url, l.other_url);
    return l;
}

std::string likeness_reasons(const Likeness& l) {
    std::string text;
    const auto add = [&](bool holds, const char* reason) {
        if (holds) {
            text += (text.empty() ? "" : ", ") + std::string(reason);
        }
    };
    add(l.names == Likeness::Names::same, "stejné jméno");
    add(l.same_email, "stejný e-mail");
    add(l.same_telephone, "stejný telefon");
    add(l.same_address, "stejná adresa");
    add(l.same_url, "stejný web");
    return text == "stejné jméno" ? text + ", nic jiného se neliší" : text;
}
