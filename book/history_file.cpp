#include "book/history_file.h"

#include <algorithm>
#include <string>

#include "book/book.h"

namespace {

// Reads size bytes at the position; false (error empty) at the file's end, or with the error.
bool read_bytes(platform::File& f, std::size_t size, std::string& bytes, BookError& error) {
    bytes.resize(size);
    const std::size_t got = f.read(bytes.data(), 1, size);
    if (got == size) {
        return true;
    }
    if (f.failed()) {
        error = BookError::of(f.failure());
    }
    return false;
}

}  // namespace

BookError HistoryReader::next(HistoryRecord& record, bool& got) {
    got = false;
    if (!started_) {
        started_ = true;
        if (BookError e = BookError::of(file_.size(size_)); !e.ok()) {
            return e;
        }
        if (BookError e = BookError::of(file_.seek(0)); !e.ok()) {
            return e;
        }
    }
    if (torn_ || at_ >= size_) {
        return {};
    }
    BookError error;
    std::string bytes;
    if (!read_bytes(file_, history_format::head_size, bytes, error)) {
        torn_ = error.ok();
        return error;
    }
    const std::uint32_t length = history_format::length_in_head(bytes);
    std::string rest;
    if (length == 0 || at_ + length > size_ ||
        !read_bytes(file_, length - history_format::head_size, rest, error)) {
        torn_ = error.ok();
        return error;
    }
    bytes += rest;
    if (!history_format::decode(bytes, record)) {
        torn_ = true;
        return {};
    }
    at_ += length;
    sound_end_ = at_;
    got = true;
    return {};
}

namespace {

// The sound records after start, found from the file's end (size) back: oldest first.
BookError records_from_the_end(platform::File& file, std::int64_t start, std::int64_t size,
                               std::vector<HistoryRecord>& found, std::int64_t& first) {
    const auto trailer = static_cast<std::int64_t>(history_format::trailer_size);
    first = size;
    std::string bytes;
    BookError error;
    while (first - start >= trailer) {
        if (BookError e = BookError::of(file.seek(first - trailer)); !e.ok()) {
            return e;
        }
        if (!read_bytes(file, history_format::trailer_size, bytes, error)) {
            return error;
        }
        const std::uint32_t length = history_format::length_in_trailer(bytes);
        HistoryRecord r;
        if (length == 0 || length > first - start) {
            break;
        }
        if (BookError e = BookError::of(file.seek(first - length)); !e.ok()) {
            return e;
        }
        if (!read_bytes(file, length, bytes, error)) {
            return error;
        }
        if (!history_format::decode(bytes, r)) {
            break;
        }
        found.push_back(std::move(r));
        first -= length;
    }
    std::reverse(found.begin(), found.end());
    return error;
}

}  // namespace

BookError each_record(platform::File& file, const std::function<bool(const HistoryRecord&)>& each,
                      bool& damaged) {
    damaged = false;
    HistoryReader reader(file);
    HistoryRecord record;
    for (bool got = true; got;) {
        if (BookError e = reader.next(record, got); !e.ok()) {
            return e;
        }
        if (got && !each(record)) {
            return {};
        }
    }
    if (!reader.torn()) {
        return {};
    }
    damaged = true;
    std::int64_t size = 0;
    if (BookError e = BookError::of(file.size(size)); !e.ok()) {
        return e;
    }
    std::vector<HistoryRecord> after;
    std::int64_t first = size;
    if (BookError e = records_from_the_end(file, reader.sound_end(), size, after, first); !e.ok()) {
        return e;
    }
    for (const HistoryRecord& r : after) {
        if (!each(r)) {
            break;
        }
    }
    return {};
}

BookError newest_record(platform::File& file, HistoryRecord& newest, bool& found,
                        std::int64_t& sound_end, std::int64_t& size) {
    found = false;
    sound_end = 0;
    if (BookError e = BookError::of(file.size(size)); !e.ok()) {
        return e;
    }
    const auto trailer = static_cast<std::int64_t>(history_format::trailer_size);
    if (size == 0) {
        return {};
    }
    // Most often the newest record is sound: found from the end.
    BookError error;
    std::string bytes;
    if (size >= trailer) {
        if (BookError e = BookError::of(file.seek(size - trailer)); !e.ok()) {
            return e;
        }
        if (!read_bytes(file, history_format::trailer_size, bytes, error)) {
            return error;
        }
        const std::uint32_t length = history_format::length_in_trailer(bytes);
        if (length != 0 && length <= size) {
            if (BookError e = BookError::of(file.seek(size - length)); !e.ok()) {
                return e;
            }
            if (!read_bytes(file, length, bytes, error)) {
                return error;
            }
            if (history_format::decode(bytes, newest)) {
                found = true;
                sound_end = size;
                return {};
            }
        }
    }
    // A tail that is no record: every record read from the start, up to it.
    HistoryReader reader(file);
    HistoryRecord record;
    for (bool got = true; got;) {
        if (BookError e = reader.next(record, got); !e.ok()) {
            return e;
        }
        if (got) {
            newest = std::move(record);
            found = true;
        }
    }
    sound_end = reader.sound_end();
    return {};
}

BookError append_history(platform::Files& files, HistoryRecord& head,
                         const std::vector<history_format::EditSource>& edits) {
    std::unique_ptr<platform::File> f;
    if (BookError e = BookError::of(files.open_for_update(history_file_name, f)); !e.ok()) {
        return e;
    }
    // No more readable than the book it describes.
    if (BookError e = BookError::of(f->take_mode_of(data_file_name)); !e.ok()) {
        return e;
    }
    HistoryRecord newest;
    bool found = false;
    std::int64_t end = 0;
    std::int64_t size = 0;
    if (BookError e = newest_record(*f, newest, found, end, size); !e.ok()) {
        return e;
    }
    head.number = found ? newest.number + 1 : 1;
    if (end < size) {
        if (BookError e = BookError::of(f->cut(end)); !e.ok()) {
            return e;
        }
    }
    if (BookError e = BookError::of(f->seek(end)); !e.ok()) {
        return e;
    }
    history_format::write_record(head, edits, [&](const void* bytes, std::size_t n) {
        if (!f->failed()) {
            f->write(bytes, 1, n);
        }
    });
    BookError e = f->failed() ? BookError::of(f->failure()) : BookError::of(f->sync());
    if (!e.ok()) {
        (void)f->cut(end);  // what was written of it is no record; the next append cuts it too
    }
    return e;
}

namespace {

bool kept(const HistoryRecord& r, std::uint64_t newest, std::int64_t now) {
    return r.number + kept_changes > newest || r.time >= now - kept_days * 24 * 60 * 60;
}

// Whether a record is beyond both bounds, from the records' heads alone (a seek from one to the
// next): nothing is held, so that looking often at a long history costs no memory.
bool any_beyond_bounds(platform::File& f, std::int64_t size, std::uint64_t newest,
                       std::int64_t now) {
    char head[history_format::head_size + 16];
    for (std::int64_t at = 0; at < size;) {
        if (!f.seek(at).ok || f.read(head, 1, sizeof head) != sizeof head) {
            return false;
        }
        const std::uint32_t length =
            history_format::length_in_head(std::string_view(head, history_format::head_size));
        if (length == 0) {
            return false;
        }
        HistoryRecord r;
        history_format::number_and_time(std::string_view(head, sizeof head), r.number, r.time);
        if (!kept(r, newest, now)) {
            return true;
        }
        at += length;
    }
    return false;
}

}  // namespace

void prune_history(platform::Files& files, std::int64_t now) {
    std::unique_ptr<platform::File> f;
    if (!files.open_for_reading(history_file_name, f).ok || !f) {
        return;
    }
    // The newest number, then whether any record is beyond both bounds: nothing is held but
    // the record at hand, so that a long history costs no memory.
    HistoryRecord r;
    bool found = false;
    std::int64_t end = 0;
    std::int64_t size = 0;
    if (!newest_record(*f, r, found, end, size).ok() || !found) {
        return;
    }
    const std::uint64_t newest = r.number;
    if (!any_beyond_bounds(*f, size, newest, now)) {
        return;
    }
    std::unique_ptr<platform::File> pruned;
    if (!files.begin_replacement(history_file_name, pruned).ok) {
        return;
    }
    bool damaged = false;
    if (!each_record(
             *f,
             [&](const HistoryRecord& record) {
                 if (kept(record, newest, now)) {
                     const std::string bytes = history_format::encode(record);
                     pruned->write(bytes.data(), 1, bytes.size());
                 }
                 return true;
             },
             damaged)
             .ok()) {
        return;
    }
    f.reset();  // Windows replaces no file that is open
    if (!pruned->failed()) {
        (void)pruned->commit();
    }
}
