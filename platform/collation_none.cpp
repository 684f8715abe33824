// A build without ICU's headers: no Czech order.
#include "platform/collation.h"

namespace platform {

std::unique_ptr<CzechCollator> czech_collator(std::string& why) {
    why = "tento build adresar-tool neumí řadit podle češtiny (sestaven bez ICU)";
    return nullptr;
}

}  // namespace platform
