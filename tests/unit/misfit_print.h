// Misfits as a failed test shows them: kind, field and text.
#pragma once

#include <ostream>

#include "formats/entry/misfit.h"

inline void PrintTo(const Misfit& m, std::ostream* out) {
    *out << "{kind " << static_cast<int>(m.kind) << ", \"" << m.field << "\", \"" << m.text
         << "\"}";
}
