#include "adresar-tool/duplicates/likeness_index.h"

void LikenessIndex::add(int id, const PersonKeys& keys) {
    if (static_cast<std::size_t>(id) >= seen_.size()) {
        seen_.resize(static_cast<std::size_t>(id) + 1, 0);
    }
    std::string last;  // the same number in both fields is one key
    for_keys(keys, [&](const std::string& key) {
        if (key != last) {
            ids_[key].push_back(id);
        }
        last = key;
    });
}
