// The state of the sync of the book with one folder of cards: for every pair of an entry and a
// card, what both sides were at the last sync. A change, a deletion and a conflict are told
// apart by comparing each side with it. Kept beside the book as text, one line a pair, in the
// book's slot order at the last sync:
//
//   adresar-tool sync 1
//   folder<TAB>/home/jana/.contacts/adresar
//   pair<TAB>ENTRY<TAB>NOW<TAB>CARD<TAB>SIZE<TAB>MTIME<TAB>INODE<TAB>UID<TAB>FILE
//   ...
//   end<TAB>COUNT
//
// ENTRY is the hash of the entry's ten texts at the last sync, NOW the hash the entry has been
// known by since an edit of the tool ("-" when none), CARD the hash of the card file's bytes,
// SIZE, MTIME (nanoseconds) and INODE what the file system said of the card then, so that an
// unchanged card need not be read again; UID and FILE are escaped (\\, \t, \n, \r, \xHH). The
// last line counts the pairs, so that a file cut short is never taken for a shorter state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the file system says of a card file; equal facts mean an unchanged file.
struct CardFacts {
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::uint64_t inode = 0;
    bool operator==(const CardFacts&) const = default;
};

struct SyncPair {
    std::uint64_t entry = 0;  // the entry's texts at the last sync
    std::uint64_t now = 0;    // the texts an edit gave it since; valid when has_now
    bool has_now = false;
    std::uint64_t card = 0;  // the card file's bytes at the last sync
    CardFacts facts;
    std::string uid;
    std::string file;  // the card's file name in the folder
    // The texts the entry is known by now.
    std::uint64_t identity() const { return has_now ? now : entry; }
};

struct SyncState {
    std::string folder;  // the folder's absolute path
    std::vector<SyncPair> pairs;
};

// Reads a state; false with why (Czech) when it is not one, or is damaged.
bool read_state(std::string_view bytes, SyncState& state, std::string& why);

// The state as its file holds it.
std::string write_state(const SyncState& state);

// The name of the state of the folder at that absolute path, in the book's folder:
// "adresar.sync-" and 16 hexadecimal digits.
std::string state_file_name(std::string_view folder);

// True for a name state_file_name gives (and not its temporary file's).
bool is_state_file_name(std::string_view name);

// A hash of bytes, the same on every machine.
std::uint64_t bytes_hash(std::string_view bytes);
