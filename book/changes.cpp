#include "book/changes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "book/data_file.h"

namespace {

bool room_for_one_more(bool mid_line, named_file& f1, std::int32_t records) {
    if (records >= max_slots) {
        // Its slot number would not fit in 16 bits, so the entry could never be shown.
        show_message(mid_line, "Soubor %s je plny (%d polozek), polozka nebyla ulozena", f1.name,
                     static_cast<int>(max_slots));
        return false;
    }
    return true;
}

// Every record of the data file, then pol. A missing data file, or one without a whole record,
// gives the placeholder slot 0 first.
std::int32_t copy_and_append(bool mid_line, named_file& f1, named_file& f2, std::int32_t records,
                             const polozka& pol) {
    polozka buffer;
    std::int32_t written = 1;
    if (records == 0) {
        copy_records(f1, f2, buffer);
    } else {
        // The stream is at the file's start: measuring it put it back there.
        written = copy_slots(f1, f2, buffer);
        if (written != records) {
            return short_copy(mid_line, f1, f2, written, records);
        }
    }
    std::fwrite(&pol, record_size, 1, f2.stream);
    return written + 1;
}

// Under the rewrite's lock: the slot must still hold the entry that was shown, or another
// window changed the file meanwhile and the entry would be the wrong one.
bool still_there(bool mid_line, named_file& f1, std::int32_t records, std::int32_t position,
                 const polozka& shown, const char* nothing_done) {
    if (f1.stream != nullptr && position > 0 && records > position) {
        if (!seek_slot(mid_line, f1, position)) {
            return false;
        }
        polozka now;
        if (std::fread(&now, record_size, 1, f1.stream) == 1 &&
            std::memcmp(&now, &shown, record_size) == 0) {
            return true;
        }
        if (stream_failed(mid_line, f1, false)) {
            return false;
        }
    }
    show_message(mid_line, "Polozka se v souboru %s mezitim zmenila, %s", f1.name, nothing_done);
    return false;
}

// Every slot of the file as it is now, slot 0 among them and slots past the 16-bit range too,
// with the one at position left out (replacement null) or replaced. Each copied slot passes
// through cur_pol.
std::int32_t copy_around(bool mid_line, named_file& f1, named_file& f2, std::int32_t records,
                         std::int32_t position, const polozka* replacement) {
    if (!seek_slot(mid_line, f1, 0)) {
        return -1;
    }
    const std::int32_t before = copy_slots(f1, f2, cur_pol, position);
    if (before != position) {
        return short_copy(mid_line, f1, f2, before, position);
    }
    std::int32_t written = before;
    if (replacement != nullptr) {
        std::fwrite(replacement, record_size, 1, f2.stream);
        ++written;
    }
    if (!seek_slot(mid_line, f1, position + 1)) {
        return -1;
    }
    const std::int32_t after = copy_slots(f1, f2, cur_pol);
    if (after != records - position - 1) {
        return short_copy(mid_line, f1, f2, after, records - position - 1);
    }
    return written + after;
}

}  // namespace

namespace {

// An append; accept, when given, looks at the file under the lock first.
bool append(bool mid_line, const polozka& pol,
            const std::function<bool(named_file& f1, std::int32_t records)>* accept,
            std::int32_t* slot) {
    return rewrite_data_file(
        mid_line,
        [&](named_file& f1, std::int32_t records) {
            if (!room_for_one_more(mid_line, f1, records)) {
                return false;
            }
            if (accept != nullptr) {
                // The copy starts where the file starts, wherever accept left the stream.
                if (!(*accept)(f1, records) ||
                    (f1.stream != nullptr && !seek_slot(mid_line, f1, 0))) {
                    return false;
                }
            }
            if (slot != nullptr) {
                *slot = records > 0 ? records : 1;
            }
            return true;
        },
        [&](named_file& f1, named_file& f2, std::int32_t records) {
            return copy_and_append(mid_line, f1, f2, records, pol);
        });
}

}  // namespace

bool append_entry(bool mid_line, const polozka& pol, std::int32_t* slot) {
    return append(mid_line, pol, nullptr, slot);
}

bool append_entry_if(bool mid_line, const polozka& pol,
                     const std::function<bool(named_file& f1, std::int32_t records)>& accept,
                     std::int32_t* slot) {
    return append(mid_line, pol, &accept, slot);
}

bool delete_slot(bool mid_line, std::int32_t position, const polozka& shown) {
    return rewrite_data_file(
        mid_line,
        [&](named_file& f1, std::int32_t records) {
            return still_there(mid_line, f1, records, position, shown, "nic nebylo vymazano");
        },
        [&](named_file& f1, named_file& f2, std::int32_t records) {
            return copy_around(mid_line, f1, f2, records, position, nullptr);
        });
}

bool replace_slot(bool mid_line, std::int32_t position, const polozka& shown,
                  const polozka& replacement) {
    return rewrite_data_file(
        mid_line,
        [&](named_file& f1, std::int32_t records) {
            return still_there(mid_line, f1, records, position, shown, "nic nebylo zmeneno");
        },
        [&](named_file& f1, named_file& f2, std::int32_t records) {
            return copy_around(mid_line, f1, f2, records, position, &replacement);
        });
}

namespace {

// Copies the slots from f1's position up to (not including) end, through cur_pol; false, told,
// when fewer came.
bool copy_up_to(bool mid_line, named_file& f1, named_file& f2, std::int32_t from, std::int32_t end,
                std::int32_t& written) {
    const std::int32_t copied = copy_slots(f1, f2, cur_pol, end - from);
    written += copied;
    if (copied != end - from) {
        short_copy(mid_line, f1, f2, copied, end - from);
        return false;
    }
    return true;
}

std::int32_t write_changed(bool mid_line, named_file& f1, named_file& f2, std::int32_t records,
                           const std::vector<SlotChange>& changes,
                           const std::vector<polozka>& added) {
    std::int32_t written = 0;
    std::int32_t at = 0;  // the next slot of f1 to copy
    if (records == 0) {
        copy_records(f1, f2, cur_pol);  // a new book: the placeholder slot 0
        written = 1;
        at = 1;
    } else if (!seek_slot(mid_line, f1, 0)) {
        return -1;
    }
    for (const SlotChange& change : changes) {
        if (!copy_up_to(mid_line, f1, f2, at, change.slot, written)) {
            return -1;
        }
        if (change.replacement != nullptr) {
            std::fwrite(change.replacement, record_size, 1, f2.stream);
            ++written;
        }
        at = change.slot + 1;
        if (!seek_slot(mid_line, f1, at)) {
            return -1;
        }
    }
    if (at < records && !copy_up_to(mid_line, f1, f2, at, records, written)) {
        return -1;
    }
    if (!added.empty()) {
        std::fwrite(added.data(), record_size, added.size(), f2.stream);
        written += static_cast<std::int32_t>(added.size());
    }
    return written;
}

}  // namespace

bool rewrite_entries(bool mid_line,
                     const std::function<bool(named_file& f1, std::int32_t records)>& accept,
                     const std::vector<SlotChange>& changes, const std::vector<polozka>& added) {
    return rewrite_data_file(
        mid_line,
        [&](named_file& f1, std::int32_t records) {
            if (!accept(f1, records)) {
                return false;
            }
            for (std::size_t i = 0; i < changes.size(); ++i) {
                if (changes[i].slot < 1 || changes[i].slot >= records ||
                    (i > 0 && changes[i].slot <= changes[i - 1].slot)) {
                    show_message(mid_line, "Soubor %s se mezitim zmenil, nic nebylo zmeneno",
                                 f1.name);
                    return false;
                }
            }
            const std::int32_t kept = (records > 0 ? records : 1) +
                                      static_cast<std::int32_t>(added.size()) -
                                      static_cast<std::int32_t>(std::count_if(
                                          changes.begin(), changes.end(),
                                          [](const SlotChange& c) { return !c.replacement; }));
            if (kept > max_slots) {
                show_message(mid_line, "Soubor %s by mel %d mist, vic nez %d", f1.name,
                             static_cast<int>(kept), static_cast<int>(max_slots));
                return false;
            }
            return true;
        },
        [&](named_file& f1, named_file& f2, std::int32_t records) {
            return write_changed(mid_line, f1, f2, records, changes, added);
        });
}
