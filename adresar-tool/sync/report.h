// What a sync says: a summary line for each side, and on standard error what it met on the way
// (conflicts, cards that cannot be read, what the book cannot keep), held until the sync ends so
// that a sync that plans again does not say it twice.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct Tally {
    long added = 0, changed = 0, deleted = 0;  // in the book
    long written = 0, removed = 0, same = 0;   // in the folder
    long unsettled = 0;                        // conflicts, and cards that cannot be read
};

// Messages for standard error, in the order they came.
class Notes {
  public:
    void tell(std::string text) { notes_.emplace_back(false, std::move(text)); }
    void warn(std::string text) { notes_.emplace_back(true, std::move(text)); }
    // Says each, once.
    void say_all();

  private:
    std::vector<std::pair<bool, std::string>> notes_;  // a warning?, the text
};

struct Report {
    Tally tally;
    Notes notes;
    std::vector<std::string> said;  // what a dry run would do, a line each
};

// The two summary lines on standard output; folder is the folder's absolute path.
void summary(const Tally& tally, const std::string& folder, bool dry_run);
