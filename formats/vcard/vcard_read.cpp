#include "formats/vcard/vcard_read.h"

#include <algorithm>
#include <utility>

VcardReader::VcardReader(std::function<bool(VcardCard&)> card,
                         std::function<bool(std::string_view name)> keep)
    : card_(std::move(card)),
      keep_(std::move(keep)),
      lines_(*this, CardLineReader::Cards::many, value_bound) {}

VcardProperty& VcardReader::next_property() {
    // The card's properties are read in their places: one not kept leaves its place, emptied,
    // to the next.
    if (kept_ == current_.properties.size()) {
        current_.properties.emplace_back();
    }
    return current_.properties[kept_];
}

bool VcardReader::line(CardLineReader::Line& line) {
    const std::string_view name = line.property.name;
    if (name.size() == 5 && name == "BEGIN") {
        current_.dropped.clear();
        current_.line = line.property.line;
        kept_ = 0;
        return true;
    }
    if (name.size() == 3 && name == "END") {
        current_.properties.resize(kept_);
        current_.version = lines_.version();
        return card_(current_);
    }
    if (name.size() == 7 && name == "VERSION") {
        return true;
    }
    if (!line.kept) {
        if (std::find(current_.dropped.begin(), current_.dropped.end(), name) ==
            current_.dropped.end()) {
            current_.dropped.emplace_back(name);
        }
        return true;
    }
    ++kept_;
    return true;
}
