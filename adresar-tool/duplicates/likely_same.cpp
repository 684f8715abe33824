#include "adresar-tool/duplicates/likely_same.h"

#include "adresar-tool/duplicates/likeness.h"
#include "adresar-tool/entry/entry_view.h"
#include "formats/entry/contact.h"

void LikelySame::keep(std::int32_t slot, PersonKeys keys, std::string described) {
    const auto at = static_cast<std::size_t>(slot);
    if (at >= keys_.size()) {
        keys_.resize(at + 1);
        described_.resize(at + 1);
    }
    index_.add(slot, keys);
    keys_[at] = std::move(keys);
    described_[at] = std::move(described);
}

void LikelySame::in_book(std::int32_t slot, const polozka& pol) {
    const Contact c = contact_of(pol);
    keep(slot, person_keys(c), described(c));
}

void LikelySame::added(std::int32_t slot, const polozka& pol) {
    const Contact c = contact_of(pol);
    PersonKeys keys = person_keys(c);
    std::int32_t first = 0;
    index_.each_sharing(keys, [&](int other) {
        if ((first == 0 || other < first) &&
            likeness(keys_[static_cast<std::size_t>(other)], keys).one_person()) {
            first = other;
        }
    });
    std::string shown_as = described(c);
    if (first > 0) {
        lines_.push_back(shown_as + " (položka " + std::to_string(slot) +
                         "): možná totéž co položka " + std::to_string(first) + " (" +
                         described_[static_cast<std::size_t>(first)] + ")");
    }
    keep(slot, std::move(keys), std::move(shown_as));
}
