// The backup beside the data file: after every change it holds the data file's records.
#include <cstring>
#include <vector>

#include "book/book.h"
#include "book/records.h"

namespace {

BookError slots_of(platform::File* f, std::int64_t& slots) {
    slots = 0;
    std::int64_t size = 0;
    if (f != nullptr) {
        if (BookError e = BookError::of(f->size(size)); !e.ok()) {
            return e;
        }
    }
    slots = size / static_cast<std::int64_t>(record_size);
    return {};
}

}  // namespace

BookError Book::compare_backup(BackupComparison& found) {
    found = BackupComparison{};
    std::unique_ptr<platform::File> data;
    std::unique_ptr<platform::File> backup;
    if (BookError e = BookError::of(files_.open_for_reading(data_file_name, data)); !e.ok()) {
        return e;
    }
    if (BookError e = BookError::of(files_.open_for_reading(backup_file_name, backup)); !e.ok()) {
        return e;
    }
    if (BookError e = slots_of(data.get(), found.data_slots); !e.ok()) {
        return e;
    }
    if (BookError e = slots_of(backup.get(), found.backup_slots); !e.ok()) {
        return e;
    }
    if (!data || !backup || found.data_slots != found.backup_slots) {
        return {};
    }
    constexpr std::size_t per_call = book_records::per_call;
    std::vector<polozka> one(per_call);
    std::vector<polozka> other(per_call);
    for (std::int64_t slot = 0;;) {
        const std::size_t got = data->read(one.data(), record_size, per_call);
        const std::size_t got_backup = backup->read(other.data(), record_size, per_call);
        const std::size_t both = got < got_backup ? got : got_backup;
        for (std::size_t i = 0; i < both; ++i, ++slot) {
            if (std::memcmp(&one[i], &other[i], record_size) != 0) {
                found.first_difference = slot;
                return {};
            }
        }
        if (got < per_call || got_backup < per_call) {
            break;
        }
    }
    if (data->failed()) {
        return BookError::of(data->failure());
    }
    return backup->failed() ? BookError::of(backup->failure()) : BookError{};
}
