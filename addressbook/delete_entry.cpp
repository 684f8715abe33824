#include <cstdio>
#include <cstring>

#include "addressbook/changes.h"
#include "addressbook/data_file.h"
#include "addressbook/menu.h"
#include "addressbook/walk.h"

namespace {

// Under the rewrite's lock: the slot must still hold the entry that was shown, or another
// window changed the file meanwhile and the entry would be the wrong one.
bool still_there(named_file& f1, std::int32_t records, std::int16_t position,
                 const polozka& shown) {
    if (f1.stream != nullptr && records > position) {
        if (!seek_slot(false, f1, position)) {
            return false;
        }
        polozka now;
        if (std::fread(&now, record_size, 1, f1.stream) == 1 &&
            std::memcmp(&now, &shown, record_size) == 0) {
            return true;
        }
        if (stream_failed(false, f1, false)) {
            return false;
        }
    }
    show_message(false, "Polozka se v souboru %s mezitim zmenila, nic nebylo vymazano", f1.name);
    return false;
}

// Every slot of the file as it is now except the one at position, slot 0 among them and
// slots past the 16-bit range too.
std::int32_t copy_all_but(named_file& f1, named_file& f2, std::int32_t records,
                          std::int16_t position) {
    if (!seek_slot(false, f1, 0)) {
        return -1;
    }
    const std::int32_t before = copy_slots(f1, f2, cur_pol, position);
    if (before != position) {
        return short_copy(false, f1, f2, before, position);
    }
    if (!seek_slot(false, f1, position + 1)) {
        return -1;
    }
    const std::int32_t after = copy_slots(f1, f2, cur_pol);
    if (after != records - position - 1) {
        return short_copy(false, f1, f2, after, records - position - 1);
    }
    return before + after;
}

}  // namespace

bool delete_slot(std::int16_t position, const polozka& shown) {
    return rewrite_data_file(
        false,
        [&](named_file& f1, std::int32_t records) {
            return still_there(f1, records, position, shown);
        },
        [&](named_file& f1, named_file& f2, std::int32_t records) {
            return copy_all_but(f1, f2, records, position);
        });
}

void delete_entry() {
    named_file f{data_file_name, nullptr};
    std::int16_t last = 0;
    if (!open_walk(f, last)) {
        return;
    }
    std::int16_t position = 1;
    const WalkEnd end = last > 0 ? walk_entries(f, last, true, position) : WalkEnd::esc;
    std::fclose(f.stream);
    if (end != WalkEnd::enter) {
        return;
    }
    const polozka shown = cur_pol;
    delete_slot(position, shown);
}
