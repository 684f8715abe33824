// For each entry an import adds, an entry it is likely the same person as, by the rule
// duplicates groups by (likeness.h): what a user merges next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adresar-tool/duplicates/likeness_index.h"
#include "base/polozka.h"
#include "formats/entry/contact.h"

class LikelySame {
  public:
    // An entry of the book as it is, in slot order.
    void in_book(std::int32_t slot, const polozka& pol);
    // An entry added in slot, after the book's: its stored texts.
    void added(std::int32_t slot, const RecordViews& texts);

    // Each entry added that is likely the same person as an entry before it (of the book's, or
    // added before it): its place among those added, its slot, and the first such entry's.
    struct Hint {
        std::size_t added = 0;
        std::int32_t slot = 0;
        std::int32_t same = 0;
    };
    std::vector<Hint> hints();

  private:
    void keep(std::int32_t slot, const RecordViews& texts);
    std::vector<PersonKeys> keys_;  // by slot
    std::vector<std::int32_t> added_;
};

// What import says of a hint: "Jan Novak <jan@firma.cz> (položka 45): možná totéž co položka 12".
std::string likely_line(const std::string& described, const LikelySame::Hint& hint);
