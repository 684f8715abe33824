// The history of the book read from arbitrary bytes: a journal damaged, cut short, or no
// journal at all. The folder is the book layer's test double in memory.
//
// What must hold:
// - reading it ends (no crash, no hang);
// - a change still goes through, and afterwards the history gives every record it gave before
//   and that change, numbered one above the newest, nothing torn that was not torn before;
// - an undo then gives back the book as it was before that change.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "book/book.h"
#include "tests/unit/book/memory_files.h"

namespace {

void check(bool condition, int line = __builtin_LINE()) {
    if (!condition) {
        std::fprintf(stderr, "invariant broken at %s:%d\n", __FILE__, line);
        std::abort();
    }
}

std::string book_bytes() {
    polozka records[3]{};
    std::strcpy(records[1].jmeno, "Jan");
    std::strcpy(records[2].prijmeni, "Nikdo");
    return std::string(reinterpret_cast<const char*>(records), sizeof records);
}

struct Read {
    std::vector<std::uint64_t> numbers;
    bool torn = false;
};

Read read_history(Book& book) {
    Read r;
    check(book.read_history(
                  [&](const HistoryRecord& record) {
                      r.numbers.push_back(record.number);
                      return true;
                  },
                  r.torn)
              .ok());
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFiles files;
    const std::string book = book_bytes();
    files.put(data_file_name, book);
    files.put(history_file_name, std::string(reinterpret_cast<const char*>(data), size));
    Book b(Origin{"fuzz"}, files);

    const Read before = read_history(b);
    Way way;
    (void)b.plan_undo(false, way);  // whatever the journal says, planning ends

    polozka added{};
    std::strcpy(added.jmeno, "Ota");
    check(b.append(added).ok());
    const Read after = read_history(b);
    check(!after.torn || before.torn);  // a tail cut short is cut off; damage inside stays
    check(!after.numbers.empty());
    check(after.numbers.size() == before.numbers.size() + 1);
    check(after.numbers.back() == (before.numbers.empty() ? 1 : before.numbers.back() + 1));

    check(b.undo(false, way).ok());
    check(files.content(data_file_name) == book);
    return 0;
}
