// A QR code of some bytes (an entry's vCard), as its modules: made by libqrencode, at the
// medium level of error correction, the smallest version the bytes fit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct QrModules {
    int size = 0;            // modules a side
    std::vector<bool> dark;  // row by row
    bool at(int x, int y) const {
        return x >= 0 && y >= 0 && x < size && y < size &&
               dark[static_cast<std::size_t>(y * size + x)];
    }
};

// The code of the bytes; false, with why, when they do not fit one (or this build has no
// libqrencode).
bool qr_modules(std::string_view bytes, QrModules& code, std::string& why);

// The free border a reader needs around the code, in modules.
inline constexpr int quiet_zone = 4;
