// A QR code drawn: in a terminal's text, and as a PNG image.
#pragma once

#include <string>

#include "adresar-tool/qr/qr_code.h"

// The code in text, two rows of modules a line: the upper one in the upper half of a character
// cell, the lower one in the lower half ("▀", "▄", "█", " "), the quiet zone round it. The
// light modules are drawn, the dark ones left blank: on the light-on-dark terminal of most
// users the code is dark on light as a reader expects it.
std::string code_in_half_blocks(const QrModules& code);

// The code as a greyscale PNG, each module scale pixels a side, the quiet zone round it;
// false, with why, when the image cannot be made.
bool code_as_png(const QrModules& code, int scale, std::string& png, std::string& why);
