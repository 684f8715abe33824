#include "book/history_format.h"

#include <cstring>

#include "base/hash.h"

namespace history_format {
namespace {

constexpr char magic[4] = {'A', 'H', 'I', 'S'};
constexpr char end_magic[4] = {'S', 'I', 'H', 'A'};
constexpr std::uint8_t version = 1;
// After the head: number, time, of, before, after, the slots before and after.
constexpr std::size_t fixed_size = head_size + 5 * 8 + 2 * 4;

void put(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

std::uint64_t get(std::string_view bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return value;
}

// The bytes are read from the front, each read checked against what is left.
class Cursor {
  public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
    bool take(std::size_t size, std::uint64_t& value) {
        if (bytes_.size() - at_ < size) {
            return false;
        }
        value = get(bytes_, at_, static_cast<int>(size));
        at_ += size;
        return true;
    }
    bool take(std::size_t size, std::string_view& piece) {
        if (bytes_.size() - at_ < size) {
            return false;
        }
        piece = bytes_.substr(at_, size);
        at_ += size;
        return true;
    }
    std::size_t at() const { return at_; }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

bool take_records(Cursor& c, std::uint64_t count, std::vector<polozka>& records) {
    std::string_view piece;
    if (count > most_length / record_size || !c.take(count * record_size, piece)) {
        return false;
    }
    records.resize(count);
    if (count > 0) {
        std::memcpy(records.data(), piece.data(), piece.size());
    }
    return true;
}

std::string fixed_part(const HistoryRecord& head, std::uint64_t length) {
    std::string out(magic, sizeof magic);
    put(out, version, 1);
    put(out, static_cast<std::uint8_t>(head.kind), 1);
    put(out, 0, 2);
    put(out, length, 4);
    put(out, head.number, 8);
    put(out, static_cast<std::uint64_t>(head.time), 8);
    put(out, head.of, 8);
    put(out, head.before, 8);
    put(out, head.after, 8);
    put(out, static_cast<std::uint32_t>(head.slots_before), 4);
    put(out, static_cast<std::uint32_t>(head.slots_after), 4);
    const std::string origin = head.origin.substr(0, 0xFFFF);
    put(out, origin.size(), 2);
    out += origin;
    return out;
}

}  // namespace

std::uint64_t length_of(const HistoryRecord& head, const std::vector<EditSource>& edits) {
    std::uint64_t length = fixed_size + 2 + std::min<std::size_t>(head.origin.size(), 0xFFFF) + 4;
    for (const EditSource& e : edits) {
        length += 12 + static_cast<std::uint64_t>(e.removed_count + e.inserted_count) * record_size;
    }
    return length + trailer_size;
}

void write_record(const HistoryRecord& head, const std::vector<EditSource>& edits,
                  const std::function<void(const void* bytes, std::size_t size)>& out) {
    const std::uint64_t length = length_of(head, edits);
    StreamHash checksum;
    const auto emit = [&](const void* bytes, std::size_t size) {
        checksum.add(bytes, size);
        out(bytes, size);
    };
    std::string part = fixed_part(head, length);
    put(part, edits.size(), 4);
    emit(part.data(), part.size());
    polozka made{};
    for (const EditSource& e : edits) {
        part.clear();
        put(part, static_cast<std::uint32_t>(e.slot), 4);
        put(part, static_cast<std::uint32_t>(e.removed_count), 4);
        put(part, static_cast<std::uint32_t>(e.inserted_count), 4);
        emit(part.data(), part.size());
        if (e.removed_count > 0) {
            emit(e.removed, static_cast<std::size_t>(e.removed_count) * record_size);
        }
        for (std::int32_t i = 0; i < e.inserted_count; ++i) {
            made = polozka{};
            e.inserted(i, made);
            emit(&made, record_size);
        }
    }
    part.clear();
    put(part, checksum.value(), 8);
    put(part, length, 4);
    part.append(end_magic, sizeof end_magic);
    out(part.data(), part.size());
}

std::string encode(const HistoryRecord& record) {
    std::vector<EditSource> edits;
    for (const HistoryEdit& e : record.edits) {
        edits.push_back({e.slot, e.removed.data(), static_cast<std::int32_t>(e.removed.size()),
                         static_cast<std::int32_t>(e.inserted.size()),
                         [&e](std::int32_t i, polozka& pol) {
                             pol = e.inserted[static_cast<std::size_t>(i)];
                         }});
    }
    std::string bytes;
    write_record(record, edits, [&](const void* piece, std::size_t size) {
        bytes.append(static_cast<const char*>(piece), size);
    });
    return bytes;
}

std::uint32_t length_in_head(std::string_view head) {
    if (head.size() < head_size || head.compare(0, 4, std::string_view(magic, 4)) != 0 ||
        static_cast<std::uint8_t>(head[4]) != version) {
        return 0;
    }
    const auto length = static_cast<std::uint32_t>(get(head, 8, 4));
    return length >= fixed_size + trailer_size && length <= most_length ? length : 0;
}

std::uint32_t length_in_trailer(std::string_view trailer) {
    if (trailer.size() < trailer_size ||
        trailer.compare(trailer.size() - 4, 4, std::string_view(end_magic, 4)) != 0) {
        return 0;
    }
    const auto length = static_cast<std::uint32_t>(get(trailer, trailer.size() - 8, 4));
    return length >= fixed_size + trailer_size && length <= most_length ? length : 0;
}

void number_and_time(std::string_view head, std::uint64_t& number, std::int64_t& time) {
    number = get(head, head_size, 8);
    time = static_cast<std::int64_t>(get(head, head_size + 8, 8));
}

bool decode(std::string_view bytes, HistoryRecord& record) {
    const std::uint32_t length = length_in_head(bytes);
    if (length == 0 || length != bytes.size() ||
        length_in_trailer(bytes.substr(bytes.size() - trailer_size)) != length) {
        return false;
    }
    StreamHash checksum;
    checksum.add(bytes.data(), bytes.size() - trailer_size);
    if (checksum.value() != get(bytes, bytes.size() - trailer_size, 8)) {
        return false;
    }
    record = HistoryRecord{};
    record.kind = static_cast<ChangeKind>(static_cast<std::uint8_t>(bytes[5]));
    Cursor c(bytes.substr(0, bytes.size() - trailer_size));
    std::uint64_t skip = 0;
    std::uint64_t value = 0;
    std::string_view piece;
    c.take(head_size, piece);
    bool sound = c.take(8, record.number) && c.take(8, value);
    record.time = static_cast<std::int64_t>(value);
    sound = sound && c.take(8, record.of) && c.take(8, record.before) && c.take(8, record.after);
    sound = sound && c.take(4, value);
    record.slots_before = static_cast<std::int32_t>(value);
    sound = sound && c.take(4, value);
    record.slots_after = static_cast<std::int32_t>(value);
    sound = sound && c.take(2, value) && c.take(value, piece);
    record.origin = std::string(piece);
    std::uint64_t edits = 0;
    sound = sound && c.take(4, edits) && edits <= length / 12;
    for (std::uint64_t i = 0; sound && i < edits; ++i) {
        HistoryEdit e;
        std::uint64_t removed = 0;
        std::uint64_t inserted = 0;
        sound = c.take(4, skip) && c.take(4, removed) && c.take(4, inserted) &&
                take_records(c, removed, e.removed) && take_records(c, inserted, e.inserted);
        e.slot = static_cast<std::int32_t>(skip);
        record.edits.push_back(std::move(e));
    }
    return sound && c.at() == bytes.size() - trailer_size && record.kind <= ChangeKind::cleared;
}

}  // namespace history_format
