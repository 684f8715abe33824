#include "adresar-tool/text/say.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/text.h"

namespace {

std::string pending;
constexpr std::size_t flush_at = 1 << 16;
bool output_failed = false;

}  // namespace

void say(std::string_view utf8) {
    pending += utf8;
    if (pending.size() >= flush_at) {
        finish_output();
    }
}

bool finish_output() {
    if (output_failed) {
        return false;
    }
    if (!pending.empty() &&
        (!platform::write_for_people(false, pending) || std::fflush(stdout) != 0)) {
        output_failed = true;
        tell(std::string("nelze zapsat na standardní výstup: ") + std::strerror(errno));
    }
    pending.clear();
    return !output_failed;
}

void tell(std::string_view utf8) {
    std::string line = "adresar-tool: ";
    line += utf8;
    line += '\n';
    (void)platform::write_for_people(true, line);
}

void warn(std::string_view utf8) {
    tell(std::string("varování: ") + std::string(utf8));
}

std::string_view plural(long n, std::string_view one, std::string_view few, std::string_view many) {
    const long abs = n < 0 ? -n : n;
    return abs == 1 ? one : (abs >= 2 && abs <= 4) ? few : many;
}

std::string counted(long n, std::string_view one, std::string_view few, std::string_view many) {
    return std::to_string(n) + " " + std::string(plural(n, one, few, many));
}
