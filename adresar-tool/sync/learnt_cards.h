// What reading a card taught, kept from the plan for the changes, so that no card is read twice.
// The plan reads only the cards that changed or are new, and keeps of each what the changes
// take from it: the entry it gives and what the book cannot keep of it. Its lines, which a
// merge with the entry needs, are kept for the first cards read only: a card can hold a photo
// of megabytes, and a first sync reads every card of the folder. A card the plan did not read
// (its entry changed, the card did not) is read when its change is made.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/vcard/card_merge.h"
#include "sync/plan.h"

// A card read whole: its bytes and its lines, what a merge needs.
struct WholeCard {
    std::string bytes;
    ReadCard card;
};

struct LearntCard {
    polozka record{};                  // the entry the book would store
    std::string described;             // the card as the tool names it (its own texts)
    Misfits misfits;                   // what the book cannot keep of it
    std::unique_ptr<WholeCard> whole;  // kept while the cards kept whole are small in all
};

// The cards of one folder read during a sync, by file name.
class LearntCards {
  public:
    explicit LearntCards(std::string folder) : folder_(std::move(folder)) {}

    // The plan's loader (sync/plan.h): reads the card, fills in what the plan needs and keeps
    // what the changes will.
    void load(FolderCard& card, std::string_view file);

    // What a readable card gives; read now when the plan did not read it. Null with why (Czech)
    // when it cannot be read.
    const LearntCard* learnt(std::string_view file, std::string& why);

    // The card whole, for a merge: as the plan read it when that was kept, else read now into
    // holder. Null with why (Czech) when it cannot be read.
    const WholeCard* whole(std::string_view file, WholeCard& holder, std::string& why);

  private:
    std::string folder_;
    std::map<std::string, LearntCard, std::less<>> cards_;
    std::size_t whole_bytes_ = 0;  // of the cards kept whole
};
