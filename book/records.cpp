#include "book/records.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace book_records {

BookError count(platform::File& f, std::int32_t& records) {
    std::int64_t size = 0;
    const platform::FileResult measured = f.size(size);
    if (!measured.ok) {
        return BookError::of(measured);
    }
    const std::int64_t bytes = std::min<std::int64_t>(size, INT32_MAX);
    records = static_cast<std::int32_t>(bytes / static_cast<std::int64_t>(record_size));
    return {};
}

BookError seek_slot(platform::File& f, std::int32_t slot) {
    return BookError::of(f.seek(static_cast<std::int64_t>(slot) * record_size));
}

BookError read_loop(platform::File& f, std::int32_t first, const EachEntry& each, BookHash* hash) {
    if (BookError e = seek_slot(f, 0); !e.ok()) {
        return e;
    }
    std::vector<polozka> records(per_call);
    std::int32_t slot = 0;
    for (;;) {
        const std::size_t got = f.read(records.data(), record_size, records.size());
        if (hash != nullptr) {
            hash->add(records.data(), got);
        }
        for (std::size_t i = 0; i < got; ++i, ++slot) {
            if (slot >= first && !each(slot, records[i])) {
                return {};
            }
        }
        if (got < records.size()) {
            return f.failed() ? BookError::of(f.failure()) : BookError{};
        }
    }
}

BookError short_copy(platform::File& source, platform::File& destination, std::int64_t copied,
                     std::int64_t wanted) {
    if (source.failed()) {
        return BookError::of(source.failure());
    }
    if (destination.failed()) {
        return BookError::of(destination.failure());
    }
    return BookError::about(BookError::Kind::copy_shrank, source.name(), copied, wanted);
}

std::int32_t copy(platform::File& source, platform::File& destination, std::int32_t limit,
                  polozka* last,
                  const std::function<void(const polozka* records, std::size_t n)>& seen) {
    polozka records[per_call];
    std::int32_t copied = 0;
    while (copied < limit) {
        const auto wanted = static_cast<std::size_t>(std::min(per_call, limit - copied));
        const std::size_t read = source.read(records, record_size, wanted);
        const std::size_t written = read > 0 ? destination.write(records, record_size, read) : 0;
        if (written > 0) {
            if (last != nullptr) {
                *last = records[written - 1];  // as if each record had passed through it
            }
            if (seen) {
                seen(records, written);
            }
        }
        copied += static_cast<std::int32_t>(written);
        if (read < wanted || written < read) {
            break;  // the end of the source, or an error the caller sees on a file
        }
    }
    return copied;
}

}  // namespace book_records
