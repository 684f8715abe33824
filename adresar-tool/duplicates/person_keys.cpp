#include "adresar-tool/duplicates/person_keys.h"

#include <algorithm>
#include <vector>

#include "adresar-tool/text/fold.h"
#include "formats/entry/person_name.h"
#include "formats/entry/telephone.h"

namespace {

bool letter_or_digit(char ch) {
    // Folded text: ASCII letters and digits, and the bytes of letters fold keeps (no Latin).
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           static_cast<unsigned char>(ch) >= 0x80;
}

// Folded, and only its letters and digits: "Dlouhá 12/3" is "dlouha123", "-" is nothing.
std::string letters_and_digits(std::string_view text) {
    std::string out;
    for (const char ch : fold(text)) {
        if (letter_or_digit(ch)) {
            out += ch;
        }
    }
    return out;
}

void name_of(const Contact& c, PersonKeys& keys) {
    std::vector<std::string> words;
    for (const std::size_t i : {field::jmeno, field::prijmeni}) {
        std::string_view text = c.text[i];
        while (!text.empty()) {
            const std::size_t end = text.find_first_of(" ,\t");
            const std::string_view word = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            std::string kept = is_title(word) ? std::string() : letters_and_digits(word);
            if (std::any_of(kept.begin(), kept.end(),
                            [](char ch) { return ch < '0' || ch > '9'; })) {
                words.push_back(std::move(kept));  // a word of no letter is no name
            }
        }
    }
    std::sort(words.begin(), words.end());
    for (const std::string& word : words) {
        keys.name += (keys.name.empty() ? "" : " ") + word;
    }
    keys.name_words = words.size();
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char ch) { return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch; });
    return out;
}

std::string url_of(std::string_view text) {
    std::string url = lower_ascii(text);
    for (const std::string_view start : {"https://", "http://", "www."}) {
        if (url.compare(0, start.size(), start) == 0) {
            url.erase(0, start.size());
        }
    }
    while (!url.empty() && (url.back() == '/' || url.back() == ' ')) {
        url.pop_back();
    }
    return letters_and_digits(url).empty() ? std::string() : url;
}

}  // namespace

PersonKeys person_keys(const Contact& c) {
    PersonKeys keys;
    name_of(c, keys);
    std::string_view email = c.text[field::email];
    while (!email.empty() && email.front() == ' ') {
        email.remove_prefix(1);
    }
    while (!email.empty() && email.back() == ' ') {
        email.remove_suffix(1);
    }
    if (email.find('@') != std::string_view::npos) {
        keys.email = lower_ascii(email);
    }
    for (std::size_t k = 0; k < 2; ++k) {
        std::string digits = telephone_digits(c.text[k == 0 ? field::telefon : field::mobil]);
        if (digits.size() >= fewest_telephone_digits) {
            keys.telephones[k] = std::move(digits);
        }
    }
    keys.street = letters_and_digits(c.text[field::adresa] + " " + c.text[field::cp]);
    for (const char ch : c.text[field::psc]) {
        keys.postcode += ch >= '0' && ch <= '9' ? std::string(1, ch) : std::string();
    }
    keys.url = url_of(c.text[field::url]);
    return keys;
}
