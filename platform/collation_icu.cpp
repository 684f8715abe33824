// ICU's collator, its library loaded when it is first asked for (library.h). The names are
// those of the ICU the tool was built against (its C functions carry the major version,
// ucol_open_72).
#include <unicode/uclean.h>
#include <unicode/ucol.h>
#include <unicode/uvernum.h>

#include <vector>

#include "base/cp852.h"
#include "platform/collation.h"
#include "platform/library.h"

#define ADRESAR_TEXT(x) #x
#define ADRESAR_NAME(x) ADRESAR_TEXT(x)

namespace platform {
namespace {

constexpr const char* library = "libicui18n.so." ADRESAR_NAME(U_ICU_VERSION_MAJOR_NUM);

using Open = UCollator* (*)(const char*, UErrorCode*);
using Close = void (*)(UCollator*);
using SortKey = int32_t (*)(const UCollator*, const UChar*, int32_t, uint8_t*, int32_t);
using Cleanup = void (*)();

class IcuCollator : public CzechCollator {
  public:
    IcuCollator(std::unique_ptr<LoadedLibrary> icu, UCollator* collator, Close close,
                SortKey sort_key)
        : icu_(std::move(icu)), collator_(collator), close_(close), sort_key_(sort_key) {}
    // ICU keeps the collation data it loaded in caches of its own: freed before the library
    // is unloaded, as nothing could free them after.
    ~IcuCollator() override {
        close_(collator_);
        if (const auto cleanup = icu_->function<Cleanup>(ADRESAR_NAME(u_cleanup))) {
            cleanup();
        }
    }
    IcuCollator(const IcuCollator&) = delete;
    IcuCollator& operator=(const IcuCollator&) = delete;

    std::string key(std::string_view utf8) override {
        utf16_.clear();
        for (std::size_t at = 0; at < utf8.size();) {
            const char32_t c = next_utf8(utf8, at);
            if (c >= 0x10000) {
                utf16_.push_back(static_cast<UChar>(0xD800 + ((c - 0x10000) >> 10)));
                utf16_.push_back(static_cast<UChar>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            } else {
                utf16_.push_back(static_cast<UChar>(c));
            }
        }
        const auto length = static_cast<int32_t>(utf16_.size());
        std::string key(64, '\0');
        int32_t needed =
            sort_key_(collator_, utf16_.data(), length, reinterpret_cast<uint8_t*>(key.data()),
                      static_cast<int32_t>(key.size()));
        if (needed > static_cast<int32_t>(key.size())) {
            key.resize(static_cast<std::size_t>(needed));
            needed = sort_key_(collator_, utf16_.data(), length,
                               reinterpret_cast<uint8_t*>(key.data()), needed);
        }
        key.resize(needed > 0 ? static_cast<std::size_t>(needed - 1) : 0);  // without its NUL
        return key;
    }

  private:
    std::unique_ptr<LoadedLibrary> icu_;
    UCollator* collator_;
    Close close_;
    SortKey sort_key_;
    std::vector<UChar> utf16_;
};

}  // namespace

std::unique_ptr<CzechCollator> czech_collator(std::string& why) {
    std::unique_ptr<LoadedLibrary> icu = LoadedLibrary::open(library, why);
    if (!icu) {
        why = std::string("řazení podle češtiny potřebuje knihovnu ICU (") + library +
              "), která tu není: " + why;
        return nullptr;
    }
    const auto open = icu->function<Open>(ADRESAR_NAME(ucol_open));
    const auto close = icu->function<Close>(ADRESAR_NAME(ucol_close));
    const auto sort_key = icu->function<SortKey>(ADRESAR_NAME(ucol_getSortKey));
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator =
        open != nullptr && close != nullptr && sort_key != nullptr ? open("cs", &status) : nullptr;
    if (collator == nullptr || U_FAILURE(status)) {
        if (collator != nullptr) {
            close(collator);
        }
        why = std::string("knihovna ICU (") + library + ") nemá české řazení";
        return nullptr;
    }
    return std::make_unique<IcuCollator>(std::move(icu), collator, close, sort_key);
}

}  // namespace platform
