// What the Windows files of the console layer share: the console's code pages.
#pragma once

namespace platform::windows {

// The code page of the program's texts, for the console's input and output alike.
inline constexpr unsigned int console_code_page = 852;

// On the first call, switches the console's input and output code pages to console_code_page
// and arranges for the ones found to come back when the program ends: on return from main, on
// exit(), and on Ctrl+C, Ctrl+Break or the console window closing. Without a console it does
// nothing. Every console function calls it before its first use of the console.
void prepare_console();

}  // namespace platform::windows
