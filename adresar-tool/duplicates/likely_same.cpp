#include "adresar-tool/duplicates/likely_same.h"

#include "adresar-tool/duplicates/likeness.h"
#include "formats/entry/contact.h"

void LikelySame::keep(std::int32_t slot, const RecordViews& texts) {
    const auto at = static_cast<std::size_t>(slot);
    if (at >= keys_.size()) {
        keys_.resize(at + 1);
    }
    keys_[at] = person_keys(texts);
}

void LikelySame::in_book(std::int32_t slot, const polozka& pol) {
    keep(slot, stored_texts(pol));
}

void LikelySame::added(std::int32_t slot, const RecordViews& texts) {
    keep(slot, texts);
    added_.push_back(slot);
}

std::vector<LikelySame::Hint> LikelySame::hints() {
    std::vector<Hint> hints;
    if (added_.empty()) {
        return hints;
    }
    LikenessIndex index;
    index.reserve(keys_.size());
    for (std::size_t slot = 1; slot < keys_.size(); ++slot) {
        index.add(static_cast<int>(slot), keys_[slot]);
    }
    index.sort();
    // For each slot added, the first before it likely the same person.
    const std::int32_t first_added = added_.front();
    std::vector<std::int32_t> same(keys_.size(), 0);
    index.each_pair([&](int earlier, int later) {
        std::int32_t& first = same[static_cast<std::size_t>(later)];
        if (later >= first_added && (first == 0 || earlier < first) &&
            likeness(keys_[static_cast<std::size_t>(earlier)],
                     keys_[static_cast<std::size_t>(later)])
                .one_person()) {
            first = earlier;
        }
    });
    for (std::size_t i = 0; i < added_.size(); ++i) {
        const std::int32_t slot = added_[i];
        if (same[static_cast<std::size_t>(slot)] > 0) {
            hints.push_back({i, slot, same[static_cast<std::size_t>(slot)]});
        }
    }
    return hints;
}

std::string likely_line(const std::string& described, const LikelySame::Hint& hint) {
    return described + " (položka " + std::to_string(hint.slot) + "): možná totéž co položka " +
           std::to_string(hint.same);
}
