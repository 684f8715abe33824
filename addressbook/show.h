// How the address book shows an entry: on the console.
#pragma once

// Prints the ten fields of cur_pol, each as its label followed by its text on a line.
void show_entry();
