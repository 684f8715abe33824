#include <cstdio>
#include <cstring>

#include "addressbook/changes.h"
#include "addressbook/data_file.h"
#include "addressbook/menu.h"
#include "addressbook/walk.h"

namespace {

// Under the rewrite's lock: the slot must still hold the entry that was shown, or another
// window changed the file meanwhile and the entry would be the wrong one.
bool still_there(named_file& f1, std::int16_t position, const polozka& shown) {
    polozka now;
    const bool same =
        f1.stream != nullptr && file_size(f1) / static_cast<std::int32_t>(record_size) > position &&
        std::fseek(f1.stream, static_cast<long>(position) * static_cast<long>(record_size),
                   SEEK_SET) == 0 &&
        std::fread(&now, record_size, 1, f1.stream) == 1 &&
        std::memcmp(&now, &shown, record_size) == 0;
    if (!same && !stream_failed(false, f1, false)) {
        show_message(false, "Polozka se v souboru %s mezitim zmenila, nic nebylo vymazano",
                     f1.name);
    }
    return same;
}

// Every slot of the file as it is now except the one at position, slot 0 among them and
// slots past the 16-bit range too.
void copy_all_but(named_file& f1, named_file& f2, std::int16_t position) {
    std::rewind(f1.stream);
    // A shorter copy means a failed stream, which the caller reports.
    if (copy_slots(f1, f2, cur_pol, position) == position &&
        std::fseek(f1.stream, static_cast<long>(position + 1) * static_cast<long>(record_size),
                   SEEK_SET) == 0) {
        copy_slots(f1, f2, cur_pol);
    }
}

}  // namespace

bool delete_slot(std::int16_t position, const polozka& shown) {
    return rewrite_data_file(
        false, [&](named_file& f1) { return still_there(f1, position, shown); },
        [&](named_file& f1, named_file& f2) { copy_all_but(f1, f2, position); });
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
