#include "adresar-tool/qr/qr_drawing.h"

std::string code_in_half_blocks(const QrModules& code) {
    std::string text;
    const int from = -quiet_zone;
    const int to = code.size + quiet_zone;
    for (int y = from; y < to; y += 2) {
        for (int x = from; x < to; ++x) {
            const bool upper_light = !code.at(x, y);
            const bool lower_light = y + 1 < to && !code.at(x, y + 1);
            text += upper_light && lower_light ? "█" : upper_light ? "▀" : lower_light ? "▄" : " ";
        }
        text += '\n';
    }
    return text;
}
