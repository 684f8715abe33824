// The groups of entries that are likely one person (adresar-tool duplicates).
#pragma once

#include <vector>

#include "adresar-tool/duplicates/likeness.h"

// Two entries of a group that are likely one person (a before b).
struct Link {
    int a = 0;
    int b = 0;
    Likeness likeness;
};

struct DuplicateGroup {
    std::vector<int> members;  // ascending
    std::vector<Link> links;   // what joined them: one fewer than the members
};

// The groups among the entries (by their place in entries), each of entries joined by pairs that
// are likely one person, none holding two that are apart (Likeness::apart): a link that would
// join two such is left out, the links taken in the order of their entries. Ordered by their
// first member.
std::vector<DuplicateGroup> duplicate_groups(const std::vector<PersonKeys>& entries);
