// The entry a command line names by its slot, as list shows it.
#pragma once

#include <cstdint>
#include <string>

#include "base/polozka.h"

// Reads the entry in the slot that argument names ("3"). False, told, when the argument is no
// slot number, the slot holds no entry, or the book cannot be read.
bool read_slot_entry(const std::string& argument, std::int32_t& slot, polozka& pol);
