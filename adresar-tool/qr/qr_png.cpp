// The code as a PNG image of its own making: a greyscale image of 8-bit pixels, one IDAT
// chunk compressed by zlib (linked in from its static archive: libpng would bring in the
// shared math library, a library more to load at every start of the tool).
#include <zlib.h>

#include <cstdint>
#include <vector>

#include "adresar-tool/qr/qr_drawing.h"

namespace {

void append_u32(std::string& out, std::uint32_t v) {
    for (const int shift : {24, 16, 8, 0}) {
        out += static_cast<char>((v >> shift) & 0xFF);
    }
}

// A chunk: its length, type and data, and the CRC of type and data.
void append_chunk(std::string& out, const char (&type)[5], const std::string& data) {
    append_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t from = out.size();
    out.append(type, 4);
    out += data;
    const auto crc = crc32(0L, reinterpret_cast<const Bytef*>(out.data() + from),
                           static_cast<uInt>(out.size() - from));
    append_u32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

bool code_as_png(const QrModules& code, int scale, std::string& png, std::string& why) {
    const int side = (code.size + 2 * quiet_zone) * scale;
    // Each row: filter type 0 (none), then its pixels, 0 dark and 255 light.
    std::vector<Bytef> rows;
    rows.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side + 1));
    for (int y = 0; y < side; ++y) {
        rows.push_back(0);
        for (int x = 0; x < side; ++x) {
            rows.push_back(code.at(x / scale - quiet_zone, y / scale - quiet_zone) ? 0 : 255);
        }
    }
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string compressed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, rows.data(),
                  static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK) {
        why = "obrázek PNG nelze vytvořit: zlib selhal";
        return false;
    }
    compressed.resize(size);
    std::string header;
    append_u32(header, static_cast<std::uint32_t>(side));
    append_u32(header, static_cast<std::uint32_t>(side));
    header += std::string("\x08\x00\x00\x00\x00", 5);  // 8 bits, greyscale, deflate, no interlace
    png = "\x89PNG\r\n\x1a\n";
    append_chunk(png, "IHDR", header);
    append_chunk(png, "IDAT", compressed);
    append_chunk(png, "IEND", "");
    return true;
}
