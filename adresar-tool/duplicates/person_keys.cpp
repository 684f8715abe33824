#include "adresar-tool/duplicates/person_keys.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/fold.h"
#include "base/hash.h"
#include "formats/entry/person_name.h"
#include "formats/entry/telephone.h"

namespace {

// Up to the longest field's text, and more: no text a key is made of needs the heap.
class Buffer {
  public:
    void clear() { size_ = 0; }
    void add(char ch) {
        if (size_ < sizeof bytes_) {
            bytes_[size_++] = ch;
        }
    }
    std::string_view view() const { return {bytes_, size_}; }

  private:
    char bytes_[4 * record_size];
    std::size_t size_ = 0;
};

bool letter_or_digit(char ch) {
    // Folded text: ASCII letters and digits, and the bytes of the letters fold keeps (no Latin).
    return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           static_cast<unsigned char>(ch) >= 0x80;
}

// What each code page 852 byte leaves of itself folded, letters and digits only (fold_cp852):
// a byte of a hundred thousand texts is looked up, not folded.
struct Kept {
    char bytes[4];
    std::uint8_t size;
};
using KeptTable = std::array<Kept, 256>;

const KeptTable& kept_bytes() {
    static const KeptTable table = [] {
        KeptTable t{};
        for (std::size_t b = 0; b < t.size(); ++b) {
            for (const char ch : fold_cp852(static_cast<unsigned char>(b))) {
                if (letter_or_digit(ch) && t[b].size < sizeof t[b].bytes) {
                    t[b].bytes[t[b].size++] = ch;
                }
            }
        }
        return t;
    }();
    return table;
}

// Stored text folded, and only its letters and digits: "Dlouhá 12/3" is "dlouha123", "-" is
// nothing.
void letters_and_digits(std::string_view stored, Buffer& out) {
    const KeptTable& table = kept_bytes();
    for (const char byte : stored) {
        const Kept& kept = table[static_cast<unsigned char>(byte)];
        for (std::uint8_t i = 0; i < kept.size; ++i) {
            out.add(kept.bytes[i]);
        }
    }
}

std::uint64_t hash_of(std::string_view text) {
    return text.empty() ? 0 : bytes_hash(text) | 1;  // never 0, which is none
}

char lower(char ch) {
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

void name_of(const RecordViews& texts, PersonKeys& keys) {
    // The words folded one after another in the buffer, each known by where it stands.
    struct Word {
        std::size_t at;
        std::size_t size;
    };
    Buffer folded;
    Word words[2 * record_size];  // a word a byte at most; left uninitialised, as it is filled
    std::size_t count = 0;
    for (const std::size_t i : {field::jmeno, field::prijmeni}) {
        std::string_view text = texts[i];
        while (!text.empty()) {
            const std::size_t end = text.find_first_of(" ,\t");
            const std::string_view word = text.substr(0, end);
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            const std::size_t start = folded.view().size();
            // Every title but a few short ones ends with a dot.
            const bool may_be_title = word.size() <= 4 || word.find('.') != std::string_view::npos;
            if (!may_be_title || !is_title(word)) {
                letters_and_digits(word, folded);
            }
            const std::string_view kept = folded.view().substr(start);
            // A word of no letter is no name.
            if (std::any_of(kept.begin(), kept.end(),
                            [](char ch) { return ch < '0' || ch > '9'; })) {
                words[count++] = {start, kept.size()};
            }
        }
    }
    const std::string_view all = folded.view();
    const auto word = [&](const Word& w) { return all.substr(w.at, w.size); };
    std::sort(words, words + count,
              [&](const auto& a, const auto& b) { return word(a) < word(b); });
    for (std::size_t w = 0; w < count; ++w) {
        keys.name += w == 0 ? "" : " ";
        keys.name += word(words[w]);
    }
    keys.name_words = static_cast<std::uint8_t>(std::min<std::size_t>(count, 255));
}

std::string_view without_spaces_at_ends(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

std::uint64_t email_of(std::string_view stored) {
    const std::string_view email = without_spaces_at_ends(stored);
    if (email.find('@') == std::string_view::npos) {
        return 0;
    }
    Buffer lowered;
    for (const char ch : email) {
        lowered.add(lower(ch));
    }
    return hash_of(lowered.view());
}

std::uint64_t url_of(std::string_view stored) {
    Buffer url;
    for (const char ch : without_spaces_at_ends(stored)) {
        url.add(lower(ch));
    }
    std::string_view rest = url.view();
    for (const std::string_view start : {"https://", "http://", "www."}) {
        if (rest.substr(0, start.size()) == start) {
            rest.remove_prefix(start.size());
        }
    }
    while (!rest.empty() && rest.back() == '/') {
        rest.remove_suffix(1);
    }
    Buffer letters;
    letters_and_digits(rest, letters);
    return letters.view().empty() ? 0 : hash_of(rest);
}

}  // namespace

PersonKeys person_keys(const RecordViews& texts) {
    PersonKeys keys;
    name_of(texts, keys);
    keys.email = email_of(texts[field::email]);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::string digits = telephone_digits(texts[k == 0 ? field::telefon : field::mobil]);
        keys.telephones[k] = digits.size() >= fewest_telephone_digits ? hash_of(digits) : 0;
    }
    Buffer street;
    letters_and_digits(texts[field::adresa], street);
    letters_and_digits(texts[field::cp], street);
    keys.street = hash_of(street.view());
    Buffer postcode;
    for (const char ch : texts[field::psc]) {
        if (ch >= '0' && ch <= '9') {
            postcode.add(ch);
        }
    }
    keys.postcode = hash_of(postcode.view());
    keys.url = url_of(texts[field::url]);
    return keys;
}

PersonKeys person_keys(const Contact& c) {
    Misfits ignored;
    const polozka record = record_of(c, ignored);
    return person_keys(stored_texts(record));
}
