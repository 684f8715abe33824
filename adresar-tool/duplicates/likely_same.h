// For each entry an import adds, an entry it is likely the same person as, by the rule
// duplicates groups by (likeness.h): what a user merges next.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "adresar-tool/duplicates/likeness_index.h"
#include "base/polozka.h"

class LikelySame {
  public:
    // An entry of the book as it is, in slot order.
    void in_book(std::int32_t slot, const polozka& pol);
    // An entry added in slot (after the book's): compared with the book's and with those added
    // before it.
    void added(std::int32_t slot, const polozka& pol);
    // A line for each entry added that is likely the same person as an entry before it, the
    // first such: "Jan Novak <jan@firma.cz> (položka 45): možná totéž co položka 12 (Ing. Jan
    // Novák <jan@firma.cz>)".
    const std::vector<std::string>& lines() const { return lines_; }

  private:
    void keep(std::int32_t slot, PersonKeys keys, std::string described);
    LikenessIndex index_;
    std::vector<PersonKeys> keys_;        // by slot
    std::vector<std::string> described_;  // by slot
    std::vector<std::string> lines_;
};
