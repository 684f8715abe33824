#include <cstdio>
#include <cstring>

#include "addressbook/menu.h"
#include "addressbook/walk.h"
#include "book/changes.h"
#include "book/data_file.h"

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
    delete_slot(false, position, shown);
}
