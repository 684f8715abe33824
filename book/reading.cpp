// The book read: at chosen slots (SlotReader), or from start to end in the one read loop.
#include <cerrno>

#include "book/book.h"
#include "book/records.h"

BookError BookError::of(const platform::FileResult& r) {
    BookError e;
    if (!r.ok) {
        e.kind = Kind::file;
        e.file = r;
        e.path = r.path;
    }
    return e;
}

BookError BookError::about(Kind kind, std::string path, std::int64_t count, std::int64_t wanted) {
    BookError e;
    e.kind = kind;
    e.path = std::move(path);
    e.count = count;
    e.wanted = wanted;
    return e;
}

// ---- SlotReader ---------------------------------------------------------------------------

SlotReader::SlotReader(platform::Files& files) : files_(files) {}

SlotReader::~SlotReader() = default;

BookError SlotReader::open() {
    return BookError::of(files_.open_for_reading(data_file_name, file_));
}

BookError SlotReader::count(std::int32_t& records) {
    records = 0;
    return file_ ? book_records::count(*file_, records) : BookError{};
}

BookError SlotReader::read(std::int32_t slot, polozka& pol) {
    if (!file_) {
        return BookError::about(BookError::Kind::shrank, data_file_name);
    }
    if (BookError e = book_records::seek_slot(*file_, slot); !e.ok()) {
        return e;
    }
    if (file_->read(&pol, record_size, 1) == 1) {
        return {};
    }
    if (file_->failed()) {
        return BookError::of(file_->failure());
    }
    return BookError::about(BookError::Kind::shrank, data_file_name);
}

void SlotReader::close() {
    file_.reset();
}

// ---- Reading from start to end ------------------------------------------------------------

BookError LockedBook::read_entries(const EachEntry& each) {
    if (data_ == nullptr) {
        return {};
    }
    moved_ = true;
    return book_records::read_loop(*data_, 1, each);
}

Book::Book(Origin origin, platform::Files& files) : origin_(std::move(origin)), files_(files) {}

BookError Book::read_entries(const EachEntry& each,
                             const std::function<void(std::int32_t entries)>& sized) {
    std::unique_ptr<platform::File> f;
    if (BookError e = BookError::of(files_.open_for_reading(data_file_name, f)); !e.ok()) {
        return e;
    }
    if (!f) {
        if (sized) {
            sized(0);
        }
        return {};  // no data file: an empty address book
    }
    if (sized) {
        std::int32_t records = 0;
        if (BookError e = book_records::count(*f, records); !e.ok()) {
            return e;
        }
        sized(records > 0 ? records - 1 : 0);  // slot 0 is no entry
    }
    return book_records::read_loop(*f, 1, each);
}

BookError Book::read_records(const EachEntry& each, std::uint64_t& hash) {
    BookHash fingerprint;
    std::unique_ptr<platform::File> f;
    BookError e = BookError::of(files_.open_for_reading(data_file_name, f));
    if (e.ok() && f) {
        e = book_records::read_loop(*f, 0, each, &fingerprint);
    }
    hash = fingerprint.value();
    return e;
}
