#include "adresar-tool/duplicates/groups.h"

#include <algorithm>

#include "adresar-tool/duplicates/likeness_index.h"

namespace {

// Every pair likely one person, in the order of their entries, each compared only with the
// entries that share something with it.
std::vector<Link> links_of(const std::vector<PersonKeys>& entries) {
    LikenessIndex index;
    index.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        index.add(static_cast<int>(i), entries[i]);
    }
    index.sort();
    std::vector<Link> links;
    index.each_pair([&](int a, int b) {
        const Likeness l =
            likeness(entries[static_cast<std::size_t>(a)], entries[static_cast<std::size_t>(b)]);
        if (l.one_person()) {
            links.push_back({a, b, l});
        }
    });
    // Two that share an e-mail and a name are met twice.
    const auto by_entries = [](const Link& x, const Link& y) {
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    };
    std::sort(links.begin(), links.end(), by_entries);
    links.erase(std::unique(links.begin(), links.end(),
                            [](const Link& x, const Link& y) { return x.a == y.a && x.b == y.b; }),
                links.end());
    return links;
}

// The groups as they are joined: each entry's group (known by the entry it began with), and
// each group's members and links.
class Joined {
  public:
    explicit Joined(const std::vector<PersonKeys>& entries)
        : entries_(entries), group_(entries.size(), -1), groups_(entries.size()) {}

    void join(const Link& link) {
        const int x = group_of(link.a);
        const int y = group_of(link.b);
        if (x == y || apart(x, y)) {
            return;
        }
        DuplicateGroup& into = groups_[static_cast<std::size_t>(x)];
        DuplicateGroup& from = groups_[static_cast<std::size_t>(y)];
        for (const int m : from.members) {
            group_[static_cast<std::size_t>(m)] = x;
        }
        into.members.insert(into.members.end(), from.members.begin(), from.members.end());
        into.links.insert(into.links.end(), from.links.begin(), from.links.end());
        into.links.push_back(link);
        from = DuplicateGroup{};
    }

    // Those of more than one entry (an entry whose every link was left out is none), by their
    // first member.
    std::vector<DuplicateGroup> groups() {
        std::vector<DuplicateGroup> out;
        for (DuplicateGroup& group : groups_) {
            if (group.members.size() > 1) {
                std::sort(group.members.begin(), group.members.end());
                out.push_back(std::move(group));
            }
        }
        std::sort(out.begin(), out.end(), [](const DuplicateGroup& a, const DuplicateGroup& b) {
            return a.members.front() < b.members.front();
        });
        return out;
    }

  private:
    int group_of(int entry) {
        int& group = group_[static_cast<std::size_t>(entry)];
        if (group < 0) {
            group = entry;
            groups_[static_cast<std::size_t>(entry)].members.push_back(entry);
        }
        return group;
    }

    bool apart(int x, int y) const {
        for (const int a : groups_[static_cast<std::size_t>(x)].members) {
            for (const int b : groups_[static_cast<std::size_t>(y)].members) {
                if (likeness(entries_[static_cast<std::size_t>(a)],
                             entries_[static_cast<std::size_t>(b)])
                        .apart()) {
                    return true;
                }
            }
        }
        return false;
    }

    const std::vector<PersonKeys>& entries_;
    std::vector<int> group_;              // by entry: its group, or -1
    std::vector<DuplicateGroup> groups_;  // by the entry a group began with
};

}  // namespace

std::vector<DuplicateGroup> duplicate_groups(const std::vector<PersonKeys>& entries) {
    Joined joined(entries);
    for (const Link& link : links_of(entries)) {
        joined.join(link);
    }
    return joined.groups();
}
