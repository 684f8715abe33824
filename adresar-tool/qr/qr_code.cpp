// libqrencode, loaded when a code is first made (platform/library.h): a program that makes
// none never loads it.
#include "adresar-tool/qr/qr_code.h"

#include <qrencode.h>

#include "platform/library.h"

bool qr_modules(std::string_view bytes, QrModules& code, std::string& why) {
    using Encode = QRcode* (*)(int, const unsigned char*, int, QRecLevel);
    using Free = void (*)(QRcode*);
    const auto library = platform::LoadedLibrary::open(ADRESAR_QRENCODE_SONAME, why);
    const auto encode = library ? library->function<Encode>("QRcode_encodeData") : nullptr;
    const auto free = library ? library->function<Free>("QRcode_free") : nullptr;
    if (encode == nullptr || free == nullptr) {
        why = "QR kód potřebuje knihovnu libqrencode (" ADRESAR_QRENCODE_SONAME "): " + why;
        return false;
    }
    QRcode* made = encode(static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), 0, QR_ECLEVEL_M);
    if (made == nullptr) {
        why = "položka se do QR kódu nevejde";
        return false;
    }
    code.size = made->width;
    code.dark.assign(static_cast<std::size_t>(made->width * made->width), false);
    for (std::size_t i = 0; i < code.dark.size(); ++i) {
        code.dark[i] = (made->data[i] & 1) != 0;  // the lowest bit: the module is dark
    }
    free(made);
    return true;
}
