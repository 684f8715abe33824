// The console attribute on a terminal, kept apart so that it is tested without one.
#pragma once

#include <string>

namespace platform::posix {

// The terminal's select-graphic-rendition sequence for a console attribute (text colour in bits
// 0-3, background in bits 4-7; blue 1, green 2, red 4, intensity 8): the eight colours in the
// terminal's order, intensity as the bright colour, for text and background alike.
std::string attribute_sgr(int attribute);

}  // namespace platform::posix
