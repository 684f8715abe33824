// Entries found by what two entries of one person share: an e-mail, a telephone number, a name.
// Each entry is compared only with the entries that share one of them with it, never with the
// whole book: a book of 32,766 entries is looked through in one pass.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "adresar-tool/duplicates/person_keys.h"

class LikenessIndex {
  public:
    // Adds the entry known as id (ids are small numbers: a slot, a place in a list).
    void add(int id, const PersonKeys& keys);

    // Calls each(id) once for each entry added that shares an e-mail, a telephone number or a
    // name with keys.
    template <typename Each>
    void each_sharing(const PersonKeys& keys, Each each) {
        ++stamp_;
        for_keys(keys, [&](const std::string& key) {
            const auto found = ids_.find(key);
            if (found == ids_.end()) {
                return;
            }
            for (const int id : found->second) {
                if (seen_[static_cast<std::size_t>(id)] != stamp_) {
                    seen_[static_cast<std::size_t>(id)] = stamp_;
                    each(id);
                }
            }
        });
    }

  private:
    // The keys an entry is found by, each marked with its kind.
    template <typename Each>
    static void for_keys(const PersonKeys& keys, Each each) {
        if (!keys.email.empty()) {
            each("e" + keys.email);
        }
        for (const std::string& number : keys.telephones) {
            if (!number.empty()) {
                each("t" + number);
            }
        }
        if (!keys.name.empty()) {
            each("n" + keys.name);
        }
    }

    std::unordered_map<std::string, std::vector<int>> ids_;
    std::vector<unsigned> seen_;  // by id: the stamp of the last look that met it
    unsigned stamp_ = 0;
};
