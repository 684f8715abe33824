// The main menu and the program-wide variables it shares with the operations.
#pragma once

#include <cstdint>

#include "base/polozka.h"

// The record through which entries are typed, shown and copied; all zero bytes at start. A
// field typed keeps, after its terminator, the bytes the record held before.
extern polozka cur_pol;

extern std::int8_t choice;        // the menu choice converted from the last key: 0 to 9
extern std::int16_t choice_code;  // the error position of that conversion: 0 for a digit
extern std::int8_t last_key;      // the last key code read by the menu, browse and delete

void show_menu();
void run_menu();

// The menu's operations.
void add_entry();
void browse_entries();
void delete_entry();
