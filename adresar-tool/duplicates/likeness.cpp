#include "adresar-tool/duplicates/likeness.h"

#include "formats/entry/person_name.h"

namespace {

// The next word of a name's words (sorted, one space between them), taken off it.
std::string_view next_word(std::string_view& words) {
    const std::size_t space = words.find(' ');
    const std::string_view word = words.substr(0, space);
    words = space == std::string_view::npos ? std::string_view() : words.substr(space + 1);
    return word;
}

// True when every word of part is among those of whole, each once (both sorted).
bool words_within(std::string_view part, std::string_view whole) {
    while (!part.empty()) {
        const std::string_view word = next_word(part);
        std::string_view other;
        do {
            if (whole.empty()) {
                return false;
            }
            other = next_word(whole);
        } while (other < word);
        if (other != word) {
            return false;
        }
    }
    return true;
}

// The word of a name's folded words that tells a generation (is_generation); empty when none.
std::string_view generation(std::string_view words) {
    while (!words.empty()) {
        const std::string_view word = next_word(words);
        if (is_generation(word)) {
            return word;
        }
    }
    return {};
}

Likeness::Names names_of(const PersonKeys& a, const PersonKeys& b) {
    if (a.name.empty() || b.name.empty()) {
        return Likeness::Names::none;
    }
    if (a.name == b.name) {
        return Likeness::Names::same;
    }
    // "Jan Novák" beside "Jan Novák ml." may be the father: a generation one name says and
    // the other does not is another person, as ml. is beside st.
    if (generation(a.name) != generation(b.name)) {
        return Likeness::Names::differ;
    }
    return words_within(a.name, b.name) || words_within(b.name, a.name) ? Likeness::Names::part
                                                                        : Likeness::Names::differ;
}

// Two texts compared when both are there (0: none): same, or other.
void compare(std::uint64_t a, std::uint64_t b, bool& same, bool& other) {
    same = a != 0 && a == b;
    other = a != 0 && b != 0 && a != b;
}

void telephones(const PersonKeys& a, const PersonKeys& b, Likeness& l) {
    bool a_has = false;
    bool b_has = false;
    for (const std::uint64_t x : a.telephones) {
        a_has = a_has || x != 0;
        for (const std::uint64_t y : b.telephones) {
            b_has = b_has || y != 0;
            l.same_telephone = l.same_telephone || (x != 0 && x == y);
        }
    }
    l.other_telephone = a_has && b_has && !l.same_telephone;
}

void addresses(const PersonKeys& a, const PersonKeys& b, Likeness& l) {
    const bool other_postcode = a.postcode != 0 && b.postcode != 0 && a.postcode != b.postcode;
    compare(a.street, b.street, l.same_address, l.other_address);
    l.same_address = l.same_address && !other_postcode;
    l.other_address = l.other_address || (a.street != 0 && b.street != 0 && other_postcode);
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
    l.name_words = std::min<std::size_t>(a.name_words, b.name_words);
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
            text += text.empty() ? "" : ", ";
            text += reason;
        }
    };
    add(l.names == Likeness::Names::same, "stejné jméno");
    add(l.same_email, "stejný e-mail");
    add(l.same_telephone, "stejný telefon");
    add(l.same_address, "stejná adresa");
    add(l.same_url, "stejný web");
    return text == "stejné jméno" ? text + ", nic jiného se neliší" : text;
}
