#include <cstdio>

#include "addressbook/menu.h"
#include "addressbook/walk.h"

void browse_entries() {
    named_file f{data_file_name, nullptr};
    std::int16_t last = 0;
    if (!open_walk(f, last)) {
        return;
    }
    if (last > 0) {
        std::int16_t position = 1;
        walk_entries(f, last, false, position);
    }
    std::fclose(f.stream);
}
