// What a sync of the book with a folder of cards does, decided from the state of the last sync
// and each side as it is now, never by guessing from one side. Pure: the cards are looked at
// through a loader the caller gives, so that an unchanged card is not read at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sync/state.h"

// What reading a card said beyond its hashes: its UID, or why it cannot be taken. Made only for
// the cards that were read and said either: most cards of a folder are never read.
struct CardReading {
    std::string uid;
    std::string problem;        // Czech
    bool not_a_person = false;  // a group of contacts or a mailing list: the book takes no
                                // entry of it, and it is no card left unsettled
};

// A card file of the folder, and what was learnt of it when it had to be read.
struct FolderCard {
    NamePlace file;  // in the names of the FolderCards that hold it
    CardFacts facts;
    std::uint64_t content = 0;  // the hash of its bytes
    std::uint64_t mapped = 0;   // the text hash of the entry it gives
    bool loaded = false;
    bool readable = false;  // one card the book can take
    std::unique_ptr<CardReading> reading;
    std::string_view uid() const { return reading ? std::string_view(reading->uid) : ""; }
    std::string_view problem() const { return reading ? std::string_view(reading->problem) : ""; }
};

// The folder's card files, their names kept in one text.
class FolderCards {
  public:
    // False when the names do not fit.
    bool add(std::string_view file, CardFacts facts);
    std::size_t size() const { return cards_.size(); }
    FolderCard& operator[](std::size_t i) { return cards_[i]; }
    const FolderCard& operator[](std::size_t i) const { return cards_[i]; }
    std::string_view file(std::size_t i) const { return names_[cards_[i].file]; }

  private:
    std::vector<FolderCard> cards_;
    NameText names_;
};

// Reads a card, filling in what FolderCard holds beyond its name and facts.
using CardLoader = std::function<void(FolderCard& card, std::string_view file)>;

enum class Prefer { none, book, folder };

enum class BookAction : std::uint8_t {
    none,
    take_card,  // the entry takes the card's texts, in its own slot
    remove,     // the entry is deleted
    from_card,  // a new entry from the card (appended)
};

enum class FolderAction : std::uint8_t {
    none,
    merge,   // the card is updated with the entry's texts (only what the book keeps)
    again,   // the card was removed: it is written again from the entry, same file and UID
    remove,  // the card is removed
    create,  // a new card for the entry
};

// One pair after the sync: an old pair of the state, or a new one.
struct PlannedPair {
    int old = -1;    // the pair in the state, or -1
    int entry = -1;  // the entry (0 is slot 1) as the book is now, or -1
    int card = -1;   // the card among the folder's, or -1
    BookAction book = BookAction::none;
    FolderAction folder = FolderAction::none;
    bool conflict = false;   // both sides changed, and differently: nothing done
    bool came_back = false;  // the entry was deleted, the card changed: it comes back
    bool first = false;      // the card is paired for the first time (its losses are told)
    bool skipped = false;    // the card cannot be read: nothing done for the pair
    // Its entry was merged into another pair's (adresar-tool merge): its card is folded into
    // that pair's card, which the sync merges, and is removed (FolderAction::remove).
    bool absorbed = false;
    // Its entry was merged into another pair's whose card cannot take it in this sync (a
    // conflict, an unreadable card, a card the entry takes or writes anew): nothing done, the
    // pair kept as the last sync left it, for a sync after this one.
    bool waits = false;
};

// A card folded into another's: both pairs' places among the plan's.
struct Absorption {
    int into = -1;
    int from = -1;
};

// Of the pairs of the last sync, how many lost their card and how many their entry since: what
// tells a side that vanished or was emptied from a few deletions (sync/guard.h).
struct Gone {
    std::size_t paired = 0;   // the pairs of the last sync
    std::size_t cards = 0;    // those whose card is no longer in the folder
    std::size_t entries = 0;  // those whose entry is no longer in the book
};

struct Plan {
    std::vector<PlannedPair> pairs;
    std::vector<int> unreadable;  // cards of no pair that cannot be read, left alone
    std::vector<Absorption> absorptions;
    Gone gone;
};

// The cards an interrupted sync wrote: each card's content hash with the text hash of the entry
// it was written from. A card that is one of them agrees with its entry, whatever the mapping
// reads from it (a card keeps a second e-mail the book never had).
using WrittenCards = std::set<std::pair<std::uint64_t, std::uint64_t>>;

// entries: the text hash of each entry of the book in slot order (the first is slot 1).
// cards: the folder's card files; those the plan needs to look into are loaded through load.
Plan plan_sync(const SyncState& state, const std::vector<std::uint64_t>& entries,
               FolderCards& cards, const CardLoader& load, Prefer prefer,
               const WrittenCards& written = {});
