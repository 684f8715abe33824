#include "adresar-tool/entry/merged_entry.h"

#include <algorithm>
#include <cstring>

bool carries_nothing(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c >= 0x80;
    });
}

Merging merging_of(const Contact& a, const Contact& b) {
    Merging m;
    for (std::size_t i = 0; i < field_count; ++i) {
        const std::string& x = a.text[i];
        const std::string& y = b.text[i];
        if (x == y || carries_nothing(y)) {
            m.source[i] = FieldSource::a;
        } else if (carries_nothing(x)) {
            m.source[i] = FieldSource::b;
        } else {
            m.source[i] = FieldSource::a;
            m.undecided.push_back(i);
        }
    }
    return m;
}

polozka merged_record(const Merging& m, const polozka& a, const polozka& b, const Contact& given) {
    polozka out = a;
    for (std::size_t i = 0; i < field_count; ++i) {
        if (m.source[i] == FieldSource::b) {
            std::memcpy(field_text(out, fields[i]),
                        reinterpret_cast<const char*>(&b) + fields[i].offset, fields[i].size);
        } else if (m.source[i] == FieldSource::given) {
            store_text(out, i, given.text[i]);
        }
    }
    return out;
}
