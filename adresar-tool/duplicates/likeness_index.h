// Entries found by what two entries of one person share: an e-mail, a telephone number, a name.
// Each entry is compared only with the entries that share one of them with it, never with the
// whole book: the keys of every entry are sorted once, and the entries of each key are those
// compared.
#pragma once

#include <cstdint>
#include <vector>

#include "adresar-tool/duplicates/person_keys.h"

class LikenessIndex {
  public:
    // Room for the keys of that many entries.
    void reserve(std::size_t entries) { keys_.reserve(entries * 3); }
    // Adds the entry known as id (a slot, a place in a list), before sort.
    void add(int id, const PersonKeys& keys);
    // Once every entry is added, before each_pair.
    void sort();

    // Calls each(earlier, later) for each two entries that share an e-mail, a telephone
    // number or a name, by their ids (earlier below later); two that share more than one are
    // called for each.
    template <typename Each>
    void each_pair(Each each) const {
        for (std::size_t start = 0; start < keys_.size();) {
            std::size_t end = start + 1;
            while (end < keys_.size() && key_of(keys_[end]) == key_of(keys_[start])) {
                ++end;
            }
            for (std::size_t later = start + 1; later < end; ++later) {
                for (std::size_t earlier = start; earlier < later; ++earlier) {
                    if (id_of(keys_[earlier]) != id_of(keys_[later])) {
                        each(id_of(keys_[earlier]), id_of(keys_[later]));
                    }
                }
            }
            start = end;
        }
    }

  private:
    // The keys an entry is found by, each of its kind: two texts that share a key only make
    // one more pair to compare.
    template <typename Each>
    static void for_keys(const PersonKeys& keys, Each each) {
        if (keys.email != 0) {
            each(keys.email * 3);
        }
        for (std::size_t k = 0; k < keys.telephones.size(); ++k) {
            const std::uint64_t number = keys.telephones[k];
            if (number != 0 && (k == 0 || number != keys.telephones[0])) {
                each(number * 3 + 1);
            }
        }
        if (!keys.name.empty()) {
            each(name_key(keys.name));
        }
    }
    static std::uint64_t name_key(const std::string& name);

    // Each key with an id, in one number, so that sorting them is sorting numbers: the key's
    // high half, then the id (a slot, a place: below 2^32). Two keys of the same high half
    // only make more pairs to compare.
    static constexpr int id_bits = 32;
    static std::uint64_t key_of(std::uint64_t packed) { return packed >> id_bits; }
    static int id_of(std::uint64_t packed) {
        return static_cast<int>(packed & ((std::uint64_t{1} << id_bits) - 1));
    }
    std::vector<std::uint64_t> keys_;  // sorted: by key, then id
};
