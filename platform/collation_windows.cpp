// The Windows API's collation for "cs-CZ": LCMapStringEx's sort keys, whose byte order is
// CompareStringEx's order of the texts.
#include <windows.h>

#include <vector>

#include "platform/collation.h"

namespace platform {
namespace {

class WindowsCollator : public CzechCollator {
  public:
    std::string key(std::string_view utf8) override {
        std::wstring wide;
        if (!utf8.empty()) {
            const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(),
                                              static_cast<int>(utf8.size()), nullptr, 0);
            wide.resize(static_cast<std::size_t>(n > 0 ? n : 0));
            MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                                n);
        }
        if (wide.empty()) {
            return {};
        }
        const int size =
            LCMapStringEx(L"cs-CZ", LCMAP_SORTKEY, wide.c_str(), static_cast<int>(wide.size()),
                          nullptr, 0, nullptr, nullptr, 0);
        std::string key(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
        LCMapStringEx(L"cs-CZ", LCMAP_SORTKEY, wide.c_str(), static_cast<int>(wide.size()),
                      reinterpret_cast<LPWSTR>(key.data()), size, nullptr, nullptr, 0);
        while (!key.empty() && key.back() == '\0') {
            key.pop_back();
        }
        return key;
    }
};

}  // namespace

std::unique_ptr<CzechCollator> czech_collator(std::string& why) {
    if (IsValidLocaleName(L"cs-CZ") == 0) {
        why = "systém nezná české řazení (cs-CZ)";
        return nullptr;
    }
    return std::make_unique<WindowsCollator>();
}

}  // namespace platform
