// The system's conversions of character sets as the converter the formats are handed.
#include "platform/text.h"

namespace platform {
namespace {

class SystemCharsets final : public Charsets {
  public:
    bool decode(std::string_view charset, std::string_view bytes,
                std::string& utf8) const override {
        return decode_charset(charset, bytes, utf8);
    }
};

}  // namespace

const Charsets& system_charsets() {
    static const SystemCharsets charsets;
    return charsets;
}

}  // namespace platform
