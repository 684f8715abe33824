#include "adresar-tool/duplicates/likeness_index.h"

#include <algorithm>

#include "base/hash.h"

void LikenessIndex::add(int id, const PersonKeys& keys) {
    for_keys(keys, [&](std::uint64_t key) {
        keys_.push_back((key >> id_bits << id_bits) | static_cast<std::uint64_t>(id));
    });
}

void LikenessIndex::sort() {
    std::sort(keys_.begin(), keys_.end());
}

std::uint64_t LikenessIndex::name_key(const std::string& name) {
    return bytes_hash(name) * 3 + 2;
}
