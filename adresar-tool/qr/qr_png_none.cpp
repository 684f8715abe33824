// A build without zlib.
#include "adresar-tool/qr/qr_drawing.h"

bool code_as_png(const QrModules&, int, std::string&, std::string& why) {
    why = "obrázek PNG tento build adresar-tool neumí (sestaven bez knihovny zlib)";
    return false;
}
