// The sync state's reader on arbitrary bytes: it takes a state or refuses the bytes, never
// anything in between.
//
// What must hold:
// - bytes refused give a reason, and no pairs;
// - a state taken, written and read back, is the same state, and writing it again gives the
//   same bytes: what the file says is all there is;
// - a state taken has a folder the system can be given, and for every pair a card's file name
//   in it (no path that leads out of it).
#include <cstddef>
#include <cstdint>
#include <string>

#include "checks.h"
#include "sync/state.h"

namespace {

bool same(const SyncState& a, const SyncState& b) {
    if (a.folder != b.folder || a.pairs.size() != b.pairs.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.pairs.size(); ++i) {
        const SyncPair& x = a.pairs[i];
        const SyncPair& y = b.pairs[i];
        if (!same_hashes(x, y) || x.identity() != y.identity() || a.uid(x) != b.uid(y) ||
            a.file(x) != b.file(y) || a.into(x) != b.into(y)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    SyncState state;
    std::string why;
    if (!read_state(bytes, state, why)) {
        check(!why.empty());
        check(state.pairs.empty());
        return 0;
    }
    check(!state.folder.empty() && state.folder.find('\0') == std::string::npos);
    for (const SyncPair& p : state.pairs) {
        check(is_card_file_name(state.file(p)));
        check(!p.has_into || is_card_file_name(state.into(p)));
    }
    const std::string written = write_state(state);
    SyncState again;
    check(read_state(written, again, why));
    check(same(state, again));
    check(write_state(again) == written);
    return 0;
}
