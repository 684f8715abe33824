#include "formats/entry/contact_builder.h"

#include <algorithm>

#include "formats/entry/person_name.h"

namespace {

// The items in order of rank, those of one rank as they came. A contact has few of each, most
// often in order already: sorted by insertion, which needs no room of its own.
template <typename T>
void sort_by_rank(std::vector<T>& items) {
    for (std::size_t i = 1; i < items.size(); ++i) {
        for (std::size_t k = i; k > 0 && items[k].rank < items[k - 1].rank; --k) {
            std::swap(items[k], items[k - 1]);
        }
    }
}

}  // namespace

void ContactBuilder::clear() {
    broken_lines_ = false;
    for (std::string* text :
         {&given_, &additional_, &surname_, &prefix_, &suffix_, &whole_, &house_number_}) {
        text->clear();
    }
    emails_.clear();
    urls_.clear();
    phones_.clear();
    groups_.clear();
    address_sources_.clear();
    addresses_.clear();
    said_apart_ = false;
    own_.clear();
    not_kept_.clear();
    told_.clear();
}

void ContactBuilder::join(std::string& out, std::string&& text) {
    if (text.empty()) {
        return;
    }
    if (out.empty()) {
        out = std::move(text);
        return;
    }
    out += ' ';
    out += text;
}

void ContactBuilder::whole_name(std::string_view text) {
    if (whole_.empty()) {
        whole_.assign(text);
    }
}

void ContactBuilder::email(std::string text, int rank, int source) {
    emails_.push_back({rank, source, std::move(text)});
}

void ContactBuilder::url(std::string text, int rank, int source) {
    urls_.push_back({rank, source, std::move(text)});
}

void ContactBuilder::telephone(std::string number, PhoneKind kind, int rank, int source,
                               std::string_view label) {
    phones_.push_back({rank, source, std::move(number), kind, std::string(label)});
}

PostalAddress& ContactBuilder::address(int group, int source) {
    if (groups_.empty() || group > groups_.back()) {  // the usual way: in the order of groups
        groups_.push_back(group);
        address_sources_.push_back(source);
        return addresses_.emplace_back();
    }
    const auto at = std::lower_bound(groups_.begin(), groups_.end(), group);
    const auto i = static_cast<std::size_t>(at - groups_.begin());
    if (at == groups_.end() || *at != group) {
        groups_.insert(at, group);
        address_sources_.insert(address_sources_.begin() + static_cast<std::ptrdiff_t>(i), source);
        addresses_.insert(addresses_.begin() + static_cast<std::ptrdiff_t>(i), PostalAddress{});
    }
    return addresses_[i];
}

void ContactBuilder::house_number(std::string cp) {
    house_number_ = std::move(cp);
    said_apart_ = true;
}

void ContactBuilder::not_kept(std::string_view name) {
    not_kept_.push_back({Misfit::Kind::not_kept, std::string(name), ""});
}

int ContactBuilder::place_first(Contact& c, std::size_t i, std::vector<Value>& values,
                                Misfit::Kind further, Misfits& misfits) {
    sort_by_rank(values);
    int placed = -1;
    bool any = false;
    for (Value& value : values) {
        if (value.text.empty()) {
            continue;
        }
        if (!any) {
            c.text[i] = std::move(value.text);
            placed = value.source;
            any = true;
        } else {
            misfits.push_back({further, "", std::move(value.text)});
        }
    }
    return placed;
}

Contact ContactBuilder::build(Misfits& misfits, Placed* placed) {
    Contact c;
    Placed where;
    join(given_, std::move(additional_));
    join(prefix_, std::move(suffix_));
    place_person_name(c, std::move(given_), std::move(surname_), std::move(prefix_), whole_);

    where.email = place_first(c, field::email, emails_, Misfit::Kind::another_email, misfits);

    sort_by_rank(phones_);
    telephones_.clear();
    added_.clear();
    for (Phone& phone : phones_) {
        if (telephones_.add(std::move(phone.number), phone.kind, phone.label)) {
            added_.push_back(phone.source);
        }
    }
    const Telephones::Placed numbers = telephones_.place(c, misfits);
    const auto source_of = [&](int i) { return i < 0 ? -1 : added_[static_cast<std::size_t>(i)]; };
    where.telefon = source_of(numbers.telefon);
    where.mobil = source_of(numbers.mobil);

    const int address =
        place_addresses(addresses_, c, misfits, said_apart_ ? &house_number_ : nullptr);
    where.address = address < 0 ? -1 : address_sources_[static_cast<std::size_t>(address)];

    where.url = place_first(c, field::url, urls_, Misfit::Kind::another_url, misfits);

    for (auto& [i, text] : own_) {
        c.text[i] = std::move(text);
    }
    if (broken_lines_) {
        misfits.push_back({Misfit::Kind::line_breaks, "", ""});
    }
    misfits.insert(misfits.end(), not_kept_.begin(), not_kept_.end());
    misfits.insert(misfits.end(), told_.begin(), told_.end());
    if (placed != nullptr) {
        *placed = where;
    }
    return c;
}
