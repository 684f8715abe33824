#include "adresar-tool/duplicates/groups.h"

#include <algorithm>
#include <map>

#include "adresar-tool/duplicates/likeness_index.h"

namespace {

// Every pair likely one person, in the order of their entries, each compared only with the
// entries before it that share something with it.
std::vector<Link> links_of(const std::vector<PersonKeys>& entries) {
    std::vector<Link> links;
    LikenessIndex index;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        index.each_sharing(entries[i], [&](int j) {
            const Likeness l = likeness(entries[static_cast<std::size_t>(j)], entries[i]);
            if (l.one_person()) {
                links.push_back({j, static_cast<int>(i), l});
            }
        });
        index.add(static_cast<int>(i), entries[i]);
    }
    std::sort(links.begin(), links.end(),
              [](const Link& x, const Link& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    return links;
}

// The groups as they are joined: each entry's group, and each group's members and links.
class Joined {
  public:
    explicit Joined(const std::vector<PersonKeys>& entries) : entries_(entries) {}

    void join(const Link& link) {
        const int x = group_of(link.a);
        const int y = group_of(link.b);
        if (x == y || apart(x, y)) {
            return;
        }
        DuplicateGroup& into = groups_[x];
        DuplicateGroup& from = groups_[y];
        into.members.insert(into.members.end(), from.members.begin(), from.members.end());
        into.links.insert(into.links.end(), from.links.begin(), from.links.end());
        into.links.push_back(link);
        for (const int m : from.members) {
            group_[m] = x;
        }
        groups_.erase(y);
    }

    std::vector<DuplicateGroup> groups() {
        std::vector<DuplicateGroup> out;
        for (auto& [first, group] : groups_) {
            if (group.members.size() > 1) {  // an entry whose every link was left out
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
        const auto found = group_.find(entry);
        if (found != group_.end()) {
            return found->second;
        }
        group_[entry] = entry;
        groups_[entry].members.push_back(entry);
        return entry;
    }

    bool apart(int x, int y) const {
        for (const int a : groups_.at(x).members) {
            for (const int b : groups_.at(y).members) {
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
    std::map<int, int> group_;              // an entry in a group -> the group
    std::map<int, DuplicateGroup> groups_;  // by the entry the group was first known by
};

}  // namespace

std::vector<DuplicateGroup> duplicate_groups(const std::vector<PersonKeys>& entries) {
    Joined joined(entries);
    for (const Link& link : links_of(entries)) {
        joined.join(link);
    }
    return joined.groups();
}
