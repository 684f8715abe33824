#include "formats/entry/telephone.h"

#include <algorithm>
#include <array>

namespace {

// The label's words, lower case (ASCII letters; the Czech words are matched as UTF-8).
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char ch) { return (ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch; });
    return out;
}

bool contains_any(const std::string& text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view w) { return text.find(w) != std::string::npos; });
}

}  // namespace

PhoneKind phone_kind_of_label(std::string_view label) {
    const std::string l = lower(label);
    if (contains_any(l, {"fax"})) {
        return PhoneKind::fax;
    }
    if (contains_any(l, {"pager"})) {
        return PhoneKind::pager;
    }
    if (contains_any(l, {"mobil", "cell", "gsm", "handy"})) {
        return PhoneKind::mobile;
    }
    // A place says a line of its own.
    if (contains_any(l, {"home", "work", "business", "office", "company", "domů", "domácí", "práce",
                         "pracovní", "zaměstnání", "firma", "byt"})) {
        return PhoneKind::voice;
    }
    return PhoneKind::unknown;
}

std::string telephone_digits(std::string_view number) {
    std::string digits;
    bool plus = false;
    for (const char ch : number) {
        if (ch >= '0' && ch <= '9') {
            digits += ch;
        } else if (ch == '+' && digits.empty()) {
            plus = true;
        }
    }
    if (plus) {
        digits.insert(0, "00");
    }
    if (digits.size() > 5 && digits.compare(0, 5, "00420") == 0) {
        digits.erase(0, 5);
    } else if (digits.size() == 12 && digits.compare(0, 3, "420") == 0) {
        digits.erase(0, 3);
    }
    return digits;
}

bool written_as_telephone(std::string_view text) {
    bool digit = false;
    for (const char ch : text) {
        if (ch >= '0' && ch <= '9') {
            digit = true;
        } else if (std::string_view(" +-./()").find(ch) == std::string_view::npos) {
            return false;
        }
    }
    return digit;
}

bool czech_mobile_number(std::string_view number) {
    std::size_t at = 0;
    while (at < number.size() && number[at] == ' ') {
        ++at;
    }
    at += number.substr(at, 1) == "+" ? 1 : 0;
    // Digits, with spaces, dashes, dots and slashes between them.
    if (number.substr(at).find_first_not_of("0123456789 -./") != std::string_view::npos) {
        return false;
    }
    const std::string digits = telephone_digits(number);
    return digits.size() == 9 && (digits[0] == '7' || (digits[0] == '6' && digits[1] == '0'));
}

PhoneKind phone_kind(std::string_view label, std::string_view number) {
    const PhoneKind kind = phone_kind_of_label(label);
    if (kind != PhoneKind::unknown) {
        return kind;
    }
    return czech_mobile_number(number) ? PhoneKind::mobile : PhoneKind::voice;
}

bool Telephones::add(std::string number, PhoneKind kind, std::string_view label) {
    if (number.empty()) {
        return false;
    }
    numbers_.push_back({std::move(number), kind == PhoneKind::unknown ? PhoneKind::voice : kind,
                        kind == PhoneKind::other ? std::string(label) : std::string()});
    return true;
}

Telephones::Placed Telephones::place(Contact& c, Misfits& misfits) const {
    std::vector<const Number*> mobiles;
    std::vector<const Number*> others;
    for (const Number& n : numbers_) {
        if (n.kind == PhoneKind::mobile) {
            mobiles.push_back(&n);
        } else if (n.kind == PhoneKind::voice) {
            others.push_back(&n);
        }
    }
    Placed placed;
    const auto index = [this](const Number* n) { return static_cast<int>(n - numbers_.data()); };
    std::vector<const Number*> left;
    if (!mobiles.empty()) {
        c.text[field::mobil] = mobiles.front()->text;
        placed.mobil = index(mobiles.front());
        left.assign(mobiles.begin() + 1, mobiles.end());
    }
    if (!others.empty()) {
        c.text[field::telefon] = others.front()->text;
        placed.telefon = index(others.front());
        left.insert(left.end(), others.begin() + 1, others.end());
    } else if (!left.empty()) {
        // Only mobiles: Telefon holds the second.
        c.text[field::telefon] = left.front()->text;
        placed.telefon = index(left.front());
        left.erase(left.begin());
    }
    for (const Number* n : left) {
        misfits.push_back({Misfit::Kind::another_telephone, "", n->text});
    }
    for (const Number& n : numbers_) {
        if (n.kind == PhoneKind::fax) {
            misfits.push_back({Misfit::Kind::fax, "", n.text});
        } else if (n.kind == PhoneKind::pager) {
            misfits.push_back({Misfit::Kind::pager, "", n.text});
        } else if (n.kind == PhoneKind::other) {
            misfits.push_back({Misfit::Kind::other_number, n.label, n.text});
        }
    }
    return placed;
}
