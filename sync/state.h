// The state of the sync of the book with one folder of cards: for every pair of an entry and a
// card, what both sides were at the last sync. A change, a deletion and a conflict are told
// apart by comparing each side with it. Kept beside the book as text, one line a pair, in the
// book's slot order at the last sync:
//
//   adresar-tool sync 1
//   folder<TAB>/home/jana/.contacts/adresar
//   pair<TAB>ENTRY<TAB>NOW<TAB>CARD<TAB>FACTS<TAB>UID<TAB>FILE[<TAB>INTO]
//   ...
//   end<TAB>COUNT
//
// ENTRY is the hash of the entry's ten texts at the last sync, NOW the hash the entry has been
// known by since an edit of the tool ("-" when none), CARD the hash of the card file's bytes,
// FACTS the hash of what the file system said of the card then (CardFacts: its size, mtime in
// nanoseconds and inode), so that an unchanged card need not be read again; the hashes are 16
// hexadecimal digits. UID and FILE are escaped (\\, \t, \n, \r, \xHH); FILE is the card's name
// in the folder, one is_card_file_name takes, and the folder's path holds no NUL. INTO, written
// only for an entry the tool merged into another since (adresar-tool merge), is the FILE of the
// pair whose entry took its texts: the next sync folds this pair's card into that one and
// removes it. The last line counts the pairs, so that a file cut short is never taken for a
// shorter state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sync/names.h"

// What the file system says of a card file (its size, the time of its last change and its
// number on its file system), folded into one hash: equal facts mean an unchanged file. One
// number rather than three, as the state and the folder hold it for every card.
struct CardFacts {
    std::uint64_t hash = 0;
    static CardFacts of(std::uint64_t size, std::int64_t mtime_ns, std::uint64_t inode);
    bool operator==(const CardFacts&) const = default;
};

// A pair as the state keeps it: a book has tens of thousands, so it is small, and its card's
// names are in the names of the state that holds it.
struct SyncPair {
    std::uint64_t entry = 0;  // the entry's texts at the last sync
    std::uint64_t now = 0;    // the texts an edit gave it since; valid when has_now
    std::uint64_t card = 0;   // the card file's bytes at the last sync
    CardFacts facts;
    NamePlace uid;
    NamePlace file;  // the card's file name in the folder
    NamePlace into;  // the card of the pair its entry was merged into; valid when has_into
    bool has_now = false;
    bool has_into = false;
    // The texts the entry is known by now.
    std::uint64_t identity() const { return has_now ? now : entry; }
};

// True when two pairs say the same of the entry and of the card's bytes and facts (their names
// are compared apart).
bool same_hashes(const SyncPair& a, const SyncPair& b);

class SyncState {
  public:
    std::string folder;           // the folder's absolute path
    std::vector<SyncPair> pairs;  // each put there by add, which gives it its names' places

    // Appends a pair with its card's names, which the state copies (a UID that is the file's
    // name without ".vcf" is not held twice), and the card it was merged into, if any; false
    // when they do not fit.
    bool add(SyncPair pair, std::string_view uid, std::string_view file,
             std::string_view into = {});
    std::string_view uid(const SyncPair& pair) const { return names_[pair.uid]; }
    std::string_view file(const SyncPair& pair) const { return names_[pair.file]; }
    // The card file of the pair its entry was merged into; empty for none.
    std::string_view into(const SyncPair& pair) const {
        return pair.has_into ? names_[pair.into] : std::string_view();
    }
    // Marks a pair of the state as merged into the pair whose card is file; false when the
    // name does not fit.
    bool merge_into(SyncPair& pair, std::string_view file);

  private:
    NameText names_;
};

// Reads a state; false with why (Czech), and the state empty, when it is not one or is damaged.
bool read_state(std::string_view bytes, SyncState& state, std::string& why);

// Writes a state as its file holds it, a line at a time to sink, so that a state need not be
// held whole to be written.
class StateWriter {
  public:
    StateWriter(std::string_view folder, std::function<void(std::string_view)> sink);
    // A pair with its card's names (the pair's own places are not looked at), and the card it
    // was merged into (empty: none).
    void add(const SyncPair& pair, std::string_view uid, std::string_view file,
             std::string_view into = {});
    void add(const SyncState& state, const SyncPair& pair) {
        add(pair, state.uid(pair), state.file(pair), state.into(pair));
    }
    // The last line, with the count of pairs.
    void end();

  private:
    std::function<void(std::string_view)> sink_;
    std::string line_;
    std::size_t count_ = 0;
};

// The state as its file holds it.
std::string write_state(const SyncState& state);

// True for a name the sync takes for a card file of its folder: ending in ".vcf", not hidden,
// and a name, not a path. A state holds no other: a pair's file is put in place and removed in
// the folder, never beside it.
bool is_card_file_name(std::string_view name);

// The name of the state of the folder at that absolute path, in the book's folder:
// "adresar.sync-" and 16 hexadecimal digits.
std::string state_file_name(std::string_view folder);

// True for a name state_file_name gives (and not its temporary file's).
bool is_state_file_name(std::string_view name);
