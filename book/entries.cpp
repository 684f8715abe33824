#include "book/entries.h"

#include <cerrno>
#include <cstdio>

#include "book/data_file.h"

bool for_each_entry_in(named_file& f,
                       const std::function<bool(std::int32_t slot, const polozka& pol)>& each) {
    if (!seek_slot(false, f, 0)) {
        return false;
    }
    constexpr std::size_t per_read = 64;
    static polozka records[per_read];
    std::int32_t slot = 0;
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(records, record_size, per_read, f.stream);
        for (std::size_t i = 0; i < got; ++i, ++slot) {
            if (slot > 0 && !each(slot, records[i])) {
                return true;
            }
        }
        if (got < per_read) {
            return !stream_failed(false, f, false);
        }
    }
}

bool for_each_entry(const std::function<bool(std::int32_t slot, const polozka& pol)>& each) {
    return for_each_entry(nullptr, each);
}

bool for_each_entry(const std::function<void(std::int32_t entries)>& sized,
                    const std::function<bool(std::int32_t slot, const polozka& pol)>& each) {
    named_file f{data_file_name, nullptr};
    if (!open_data_file(false, f)) {
        return false;
    }
    if (f.stream == nullptr) {
        if (sized) {
            sized(0);
        }
        return true;  // no data file: an empty address book
    }
    std::int32_t records = 0;
    if (sized && !count_records(false, f, records)) {
        std::fclose(f.stream);
        return false;
    }
    if (sized) {
        sized(records > 0 ? records - 1 : 0);  // slot 0 is no entry
    }
    const bool read = for_each_entry_in(f, each);
    std::fclose(f.stream);
    return read;
}
