// A build without libqrencode (the Windows build, where MinGW has none).
#include "adresar-tool/qr/qr_code.h"

bool qr_modules(std::string_view, QrModules&, std::string& why) {
    why = "QR kód tento build adresar-tool neumí (sestaven bez knihovny libqrencode)";
    return false;
}
