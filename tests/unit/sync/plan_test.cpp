// What a sync decides for each pair, from the state of the last sync and both sides now, and
// whether it would delete a side wholesale.
#include "sync/plan.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sync/guard.h"

namespace {

constexpr std::uint64_t E0 = 0xE0, E1 = 0xE1, C0 = 0xC0, C1 = 0xC1;
const CardFacts F0 = CardFacts::of(100, 1000, 7);
const CardFacts F1 = CardFacts::of(101, 2000, 7);

// A card of the folder as the loader will find it when it is read.
struct Card {
    std::string file;
    CardFacts facts;
    std::uint64_t content;
    std::uint64_t mapped;
    std::string uid = "";
    bool readable = true;
};

// A pair of the last sync's state, with its card's names.
struct OldPair {
    SyncPair pair;
    std::string file;
    std::string uid;
    std::string into = "";
};

SyncState state_of(const std::vector<OldPair>& pairs) {
    SyncState state;
    state.folder = "/f";
    for (const OldPair& p : pairs) {
        EXPECT_TRUE(state.add(p.pair, p.uid, p.file, p.into));
    }
    return state;
}

struct Planned {
    Plan plan;
    FolderCards cards;
    std::vector<std::string> loaded;  // the files the plan read
};

Planned run(const std::vector<OldPair>& pairs, const std::vector<std::uint64_t>& entries,
            const std::vector<Card>& folder, Prefer prefer = Prefer::none) {
    const SyncState state = state_of(pairs);
    Planned r;
    std::map<std::string, Card, std::less<>> by_file;
    for (const Card& c : folder) {
        EXPECT_TRUE(r.cards.add(c.file, c.facts));
        by_file[c.file] = c;
    }
    r.plan = plan_sync(
        state, entries, r.cards,
        [&](FolderCard& card, std::string_view file) {
            const Card& c = by_file.find(file)->second;
            r.loaded.emplace_back(file);
            card.readable = c.readable;
            card.content = c.content;
            card.mapped = c.mapped;
            card.reading =
                std::make_unique<CardReading>(CardReading{c.uid, c.readable ? "" : "broken"});
        },
        prefer);
    return r;
}

OldPair pair(std::uint64_t entry, std::uint64_t card, const std::string& file,
             const std::string& uid = "") {
    OldPair p;
    p.pair.entry = entry;
    p.pair.card = card;
    p.pair.facts = F0;
    p.file = file;
    p.uid = uid.empty() ? file : uid;
    return p;
}

// One pair's outcome in a few letters: book action, folder action, flags.
std::string outcome(const Planned& r, std::size_t i) {
    const PlannedPair& p = r.plan.pairs.at(i);
    static const char* book[] = {"-", "take", "remove", "from"};
    static const char* folder[] = {"-", "merge", "again", "remove", "create"};
    std::string s =
        std::string(book[static_cast<int>(p.book)]) + "/" + folder[static_cast<int>(p.folder)];
    if (p.conflict)
        s += " conflict";
    if (p.came_back)
        s += " came-back";
    if (p.first)
        s += " first";
    if (p.skipped)
        s += " skipped";
    if (p.absorbed)
        s += " absorbed";
    if (p.waits)
        s += " waits";
    return s;
}

// The book's entries change only by the tool's edit, which tells the state (an entry whose texts
// changed without it is another entry: the address book itself deletes and adds).
OldPair edited(OldPair p, std::uint64_t now) {
    p.pair.has_now = true;
    p.pair.now = now;
    return p;
}

TEST(SyncPlan, EachSideComparedWithTheState) {
    struct Case {
        const char* what;
        bool edit;  // the entry was edited to E1
        std::vector<std::uint64_t> entries;
        std::vector<Card> folder;
        Prefer prefer;
        std::string expected;  // the one pair's outcome; "" when the pair is gone
    };
    const std::vector<Case> cases = {
        {"both unchanged", false, {E0}, {{"a.vcf", F0, C0, E0}}, Prefer::none, "-/-"},
        {"card changed", false, {E0}, {{"a.vcf", F1, C1, E1}}, Prefer::none, "take/-"},
        {"card touched, bytes the same", false, {E0}, {{"a.vcf", F1, C0, E0}}, Prefer::none, "-/-"},
        {"card changed in what the book does not keep",
         false,
         {E0},
         {{"a.vcf", F1, C1, E0}},
         Prefer::none,
         "-/-"},
        {"entry changed", true, {E1}, {{"a.vcf", F0, C0, E0}}, Prefer::none, "-/merge"},
        {"both changed", true, {E1}, {{"a.vcf", F1, C1, 0xAA}}, Prefer::none, "-/- conflict"},
        {"both changed, book preferred",
         true,
         {E1},
         {{"a.vcf", F1, C1, 0xAA}},
         Prefer::book,
         "-/merge"},
        {"both changed, folder preferred",
         true,
         {E1},
         {{"a.vcf", F1, C1, 0xAA}},
         Prefer::folder,
         "take/-"},
        {"both changed alike", true, {E1}, {{"a.vcf", F1, C1, E1}}, Prefer::none, "-/-"},
        {"card removed", false, {E0}, {}, Prefer::none, "remove/-"},
        {"entry changed, card removed", true, {E1}, {}, Prefer::none, "-/again"},
        {"entry deleted", false, {}, {{"a.vcf", F0, C0, E0}}, Prefer::none, "-/remove"},
        {"entry deleted, card changed",
         false,
         {},
         {{"a.vcf", F1, C1, E1}},
         Prefer::none,
         "from/- came-back"},
        {"deleted on both sides", false, {}, {}, Prefer::none, ""},
        {"card moved to another file",
         false,
         {E0},
         {{"b.vcf", F1, C0, E0, "a.vcf"}},
         Prefer::none,
         "-/-"},
        {"card unreadable",
         true,
         {E1},
         {{"a.vcf", F1, C1, E1, "", false}},
         Prefer::none,
         "-/- skipped"},
    };
    for (const Case& c : cases) {
        const OldPair old = pair(E0, C0, "a.vcf");
        const Planned r = run({c.edit ? edited(old, E1) : old}, c.entries, c.folder, c.prefer);
        if (c.expected.empty()) {
            EXPECT_TRUE(r.plan.pairs.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(r.plan.pairs.size(), 1u) << c.what;
        EXPECT_EQ(outcome(r, 0), c.expected) << c.what;
        EXPECT_EQ(r.plan.pairs[0].old, 0) << c.what;
    }
}

TEST(SyncPlan, AnUnchangedCardIsNotRead) {
    const Planned r = run({pair(E0, C0, "a.vcf")}, {E0}, {{"a.vcf", F0, C0, E0}});
    EXPECT_TRUE(r.loaded.empty());
}

TEST(SyncPlan, EachPairFindsItsCardAmongMany) {
    // Pairs and cards in different orders; two cards moved to other files, found by their UIDs
    // among other cards' UIDs.
    std::vector<OldPair> pairs;
    std::vector<std::uint64_t> entries;
    const std::vector<std::string> files = {"m.vcf", "c.vcf", "x.vcf", "a.vcf", "q.vcf", "b.vcf"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        pairs.push_back(pair(0x100 + i, 0x200 + i, files[i], "uid-" + files[i]));
        entries.push_back(0x100 + i);
    }
    std::vector<Card> folder;
    for (const std::size_t i : {3u, 5u, 1u, 0u}) {
        folder.push_back({files[i], F0, 0x200 + i, 0x100 + i, "uid-" + files[i]});
    }
    folder.push_back({"moved-q.vcf", F1, 0x204, 0x104, "uid-q.vcf"});
    folder.push_back({"moved-x.vcf", F1, 0x202, 0x102, "uid-x.vcf"});
    const Planned r = run(pairs, entries, folder);
    ASSERT_EQ(r.plan.pairs.size(), files.size());
    const std::vector<std::string> expected = {"m.vcf", "c.vcf",       "moved-x.vcf",
                                               "a.vcf", "moved-q.vcf", "b.vcf"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        const PlannedPair& p = r.plan.pairs[i];
        EXPECT_EQ(p.old, static_cast<int>(i));
        EXPECT_EQ(p.entry, static_cast<int>(i));
        ASSERT_GE(p.card, 0) << files[i];
        EXPECT_EQ(r.cards.file(static_cast<std::size_t>(p.card)), expected[i]);
        EXPECT_EQ(outcome(r, i), "-/-") << files[i];
    }
}

TEST(SyncPlan, NewOnEitherSide) {
    // A card equal to an entry is paired with it; the rest is new on the other side.
    const Planned r = run({}, {E0, E1}, {{"n.vcf", F0, C1, E1}, {"m.vcf", F0, C0, 0x77}});
    ASSERT_EQ(r.plan.pairs.size(), 3u);
    EXPECT_EQ(outcome(r, 0), "-/- first");  // n.vcf and the entry E1
    EXPECT_EQ(r.plan.pairs[0].entry, 1);
    EXPECT_EQ(outcome(r, 1), "-/create");  // E0
    EXPECT_EQ(r.plan.pairs[1].entry, 0);
    EXPECT_EQ(outcome(r, 2), "from/- first");  // m.vcf
    EXPECT_EQ(r.plan.pairs[2].card, 1);
}

TEST(SyncPlan, IdenticalEntriesKeepTheirCardsInOrder) {
    const std::vector<OldPair> pairs = {pair(E0, C0, "a.vcf"), pair(E0, C0, "b.vcf")};
    const std::vector<Card> folder = {{"a.vcf", F0, C0, E0}, {"b.vcf", F0, C0, E0}};
    const Planned both = run(pairs, {E0, E0}, folder);
    ASSERT_EQ(both.plan.pairs.size(), 2u);
    EXPECT_EQ(both.plan.pairs[0].entry, 0);
    EXPECT_EQ(both.plan.pairs[1].entry, 1);
    // One of them deleted in the book: the second card goes.
    const Planned one = run(pairs, {E0}, folder);
    ASSERT_EQ(one.plan.pairs.size(), 2u);
    EXPECT_EQ(outcome(one, 0), "-/-");
    EXPECT_EQ(outcome(one, 1), "-/remove");
}

TEST(SyncPlan, AnEditOfTheToolKeepsTheEntrysCard) {
    const OldPair p = edited(pair(E0, C0, "a.vcf"), E1);
    // The edit was written: the entry is found by its new texts and changed.
    Planned r = run({p}, {E1}, {{"a.vcf", F0, C0, E0}});
    ASSERT_EQ(r.plan.pairs.size(), 1u);
    EXPECT_EQ(outcome(r, 0), "-/merge");
    // The edit never got written: the entry is still found by the texts it had.
    r = run({p}, {E0}, {{"a.vcf", F0, C0, E0}});
    ASSERT_EQ(r.plan.pairs.size(), 1u);
    EXPECT_EQ(outcome(r, 0), "-/-");
    // Without the edit's word, other texts are another entry: the card goes, a new one comes.
    r = run({pair(E0, C0, "a.vcf")}, {E1}, {{"a.vcf", F0, C0, E0}});
    ASSERT_EQ(r.plan.pairs.size(), 2u);
    EXPECT_EQ(outcome(r, 0), "-/remove");
    EXPECT_EQ(outcome(r, 1), "-/create");
}

// Two synced entries merged by the tool: the first now holds the texts of both (E2), the second
// is gone, its pair marked merged into the first's card.
struct Merged {
    std::vector<OldPair> pairs = {edited(pair(E0, C0, "a.vcf"), 0xE2), pair(E1, C1, "b.vcf")};
    Merged() { pairs[1].into = "a.vcf"; }
};

TEST(SyncPlan, AMergedEntrysCardGoesIntoTheCardOfTheEntryItWasMergedInto) {
    const Merged m;
    const std::vector<Card> cards = {{"a.vcf", F0, C0, E0}, {"b.vcf", F0, C1, E1}};
    // The first card takes the merged texts and the second card's, which then goes.
    Planned r = run(m.pairs, {0xE2}, cards);
    ASSERT_EQ(r.plan.pairs.size(), 2u);
    EXPECT_EQ(outcome(r, 0), "-/merge");
    EXPECT_EQ(outcome(r, 1), "-/remove absorbed");
    ASSERT_EQ(r.plan.absorptions.size(), 1u);
    EXPECT_EQ(r.plan.absorptions[0].into, 0);
    EXPECT_EQ(r.plan.absorptions[0].from, 1);
    // The second card changed on the phone since: it is folded in as it is now, and its entry
    // does not come back.
    r = run(m.pairs, {0xE2}, {{"a.vcf", F0, C0, E0}, {"b.vcf", F1, 0xC9, 0xE9}});
    ASSERT_EQ(r.plan.pairs.size(), 2u);
    EXPECT_EQ(outcome(r, 1), "-/remove absorbed");
    // The merge took nothing from the second entry (its texts were all the first's): the first
    // card, unchanged with its entry, still takes the second card in.
    Merged same;
    same.pairs[0] = pair(E0, C0, "a.vcf");
    r = run(same.pairs, {E0}, cards);
    EXPECT_EQ(outcome(r, 0), "-/merge");
    EXPECT_EQ(outcome(r, 1), "-/remove absorbed");
    // The second card is gone from the phone too: nothing to fold.
    r = run(m.pairs, {0xE2}, {{"a.vcf", F0, C0, E0}});
    ASSERT_EQ(r.plan.pairs.size(), 1u);
    EXPECT_EQ(outcome(r, 0), "-/merge");
    EXPECT_TRUE(r.plan.absorptions.empty());
}

TEST(SyncPlan, MergingMostOfABookIsNoBookEmptied) {
    // Nine synced entries, three people three times each, merged into three: no entry is lost,
    // and the sync is not refused as one that would empty the folder.
    std::vector<OldPair> pairs;
    std::vector<Card> cards;
    std::vector<std::uint64_t> book;
    for (std::uint64_t i = 0; i < 3; ++i) {
        const std::string a = "a" + std::to_string(i) + ".vcf";
        pairs.push_back(edited(pair(0xA0 + i, 0xCA0 + i, a), 0xF0 + i));
        cards.push_back({a, F0, 0xCA0 + i, 0xA0 + i});
        for (const char other : {'b', 'c'}) {
            const std::string file = other + std::to_string(i) + ".vcf";
            const std::uint64_t texts = (other == 'b' ? 0xB0 : 0xC0) + i;
            pairs.push_back(pair(texts, 0xCB0 + texts, file));
            pairs.back().into = a;
            cards.push_back({file, F0, 0xCB0 + texts, texts});
        }
        book.push_back(0xF0 + i);
    }
    const Planned r = run(pairs, book, cards);
    EXPECT_EQ(r.plan.absorptions.size(), 6u);
    EXPECT_EQ(r.plan.gone.entries, 0u);
    const Verdict v = judge(r.plan, {});
    EXPECT_FALSE(v.refused());
    EXPECT_EQ(v.cards_removed, 0u);
    // The same six entries deleted instead of merged: most of the folder's cards would go.
    std::vector<OldPair> deleted = pairs;
    for (OldPair& p : deleted) {
        p.into.clear();
    }
    EXPECT_TRUE(judge(run(deleted, book, cards).plan, {}).refused());
}

TEST(SyncPlan, AMergeUndoneOrDeletedOrInConflictFoldsNothing) {
    const Merged m;
    const std::vector<Card> cards = {{"a.vcf", F0, C0, E0}, {"b.vcf", F0, C1, E1}};
    // Undone (or never written): both entries are there, and the mark means nothing.
    Planned r = run(m.pairs, {E0, E1}, cards);
    EXPECT_EQ(outcome(r, 0), "-/-");
    EXPECT_EQ(outcome(r, 1), "-/-");
    EXPECT_TRUE(r.plan.absorptions.empty());
    // The merged entry deleted since: both cards go, as the cards of deleted entries.
    r = run(m.pairs, {}, cards);
    EXPECT_EQ(outcome(r, 0), "-/remove");
    EXPECT_EQ(outcome(r, 1), "-/remove");
    EXPECT_TRUE(r.plan.absorptions.empty());
    // The first card changed on the phone too: its conflict is settled first, and the second
    // card waits, as the last sync left it.
    r = run(m.pairs, {0xE2}, {{"a.vcf", F1, 0xC8, 0xE8}, {"b.vcf", F0, C1, E1}});
    EXPECT_EQ(outcome(r, 0), "-/- conflict");
    EXPECT_EQ(outcome(r, 1), "-/- waits");
    // The first card deleted on the phone: it is written again from the merged entry, and the
    // second waits for the next sync.
    r = run(m.pairs, {0xE2}, {{"b.vcf", F0, C1, E1}});
    EXPECT_EQ(outcome(r, 0), "-/again");
    EXPECT_EQ(outcome(r, 1), "-/- waits");
    // Merged into a card the state does not know: the second is a deleted entry.
    Merged lost;
    lost.pairs[1].into = "x.vcf";
    r = run(lost.pairs, {0xE2}, cards);
    EXPECT_EQ(outcome(r, 1), "-/remove");
}

TEST(SyncPlan, ARunAfterAnInterruptedOneFindsWhatItWrote) {
    // The card changed and the entry took its texts, but the state was never written: the
    // entry with the card's texts is that pair's, and nothing is done twice.
    Planned r = run({pair(E0, C0, "a.vcf")}, {E1}, {{"a.vcf", F1, C1, E1}});
    ASSERT_EQ(r.plan.pairs.size(), 1u);
    EXPECT_EQ(outcome(r, 0), "-/-");
    // A new card's entry was appended, the state never written: the two are paired, not
    // made new on both sides.
    r = run({}, {E1}, {{"n.vcf", F1, C1, E1}});
    ASSERT_EQ(r.plan.pairs.size(), 1u);
    EXPECT_EQ(outcome(r, 0), "-/- first");
    // An entry came back from a changed card, the state never written: not a second time.
    r = run({pair(E0, C0, "a.vcf")}, {E1}, {{"a.vcf", F1, C1, E1}});
    ASSERT_EQ(r.plan.pairs.size(), 1u);
    EXPECT_EQ(outcome(r, 0), "-/-");
}

TEST(SyncPlan, ACardTheInterruptedSyncWroteAgreesWithItsEntry) {
    // The book's edit went to the card, whose mapping gives more than the book has (a second
    // e-mail the book never had); the state was never written. The card is known for the one
    // written from the entry, and nothing is a conflict.
    const OldPair p = edited(pair(E0, C0, "a.vcf"), E1);
    const std::vector<Card> folder = {{"a.vcf", F1, C1, 0xAA}};
    Planned r = run({p}, {E1}, folder);
    EXPECT_EQ(outcome(r, 0), "-/- conflict");
    const SyncState state = state_of({p});
    FolderCards cards;
    ASSERT_TRUE(cards.add("a.vcf", F1));
    const Plan plan = plan_sync(state, {E1}, cards,
                                [](FolderCard& c, std::string_view) {
                                    c.readable = true;
                                    c.content = C1;
                                    c.mapped = 0xAA;
                                },
                                Prefer::none, {{C1, E1}});
    ASSERT_EQ(plan.pairs.size(), 1u);
    EXPECT_FALSE(plan.pairs[0].conflict);
    EXPECT_EQ(plan.pairs[0].folder, FolderAction::none);
    EXPECT_EQ(plan.pairs[0].book, BookAction::none);
}

TEST(SyncPlan, AnUnreadableNewCardIsLeftAlone) {
    const Planned r = run({}, {E0}, {{"x.vcf", F0, C0, 0, "", false}});
    ASSERT_EQ(r.plan.unreadable.size(), 1u);
    ASSERT_EQ(r.plan.pairs.size(), 1u);
    EXPECT_EQ(outcome(r, 0), "-/create");
}

TEST(SyncGuard, WholesaleIsAllOrMoreThanHalfOfAtLeastFive) {
    struct Case {
        std::size_t gone, paired;
        bool wholesale;
    };
    const std::vector<Case> cases = {
        {0, 0, false},  {0, 7, false},  {1, 1, true},    {2, 2, true},   {4, 4, true},
        {3, 4, false},  {4, 7, false},  {4, 10, false},  {5, 10, false}, {6, 10, true},
        {5, 9, true},   {5, 5, true},   {25, 50, false}, {26, 50, true}, {40, 50, true},
        {50, 50, true}, {5, 11, false}, {6, 11, true},   {3, 5, false},  {5, 8, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wholesale(c.gone, c.paired), c.wholesale) << c.gone << " of " << c.paired;
    }
}

// The last sync paired n entries with n cards; now the book and the folder hold those given.
struct Sides {
    std::vector<std::uint64_t> entries;
    std::vector<Card> cards;
};
std::vector<OldPair> paired(std::size_t n) {
    std::vector<OldPair> pairs;
    for (std::size_t i = 0; i < n; ++i) {
        pairs.push_back(pair(0x100 + i, 0x200 + i, std::to_string(i) + ".vcf"));
    }
    return pairs;
}
// Of the n pairs, the entries from first on, unchanged (edited: as the tool's edit left them).
std::vector<std::uint64_t> entries_from(std::size_t first, std::size_t n) {
    std::vector<std::uint64_t> entries;
    for (std::size_t i = first; i < n; ++i) {
        entries.push_back(0x100 + i);
    }
    return entries;
}
std::vector<Card> cards_from(std::size_t first, std::size_t n, bool readable = true) {
    std::vector<Card> cards;
    for (std::size_t i = first; i < n; ++i) {
        // An unreadable card was touched since (else it is taken as unchanged, unread).
        cards.push_back(
            {std::to_string(i) + ".vcf", readable ? F0 : F1, 0x200 + i, 0x100 + i, "", readable});
    }
    return cards;
}

TEST(SyncGuard, ASideVanishedOrEmptiedIsRefusedAFewDeletionsGoOn) {
    struct Case {
        const char* what;
        std::size_t paired;
        std::vector<std::uint64_t> entries;
        std::vector<Card> cards;
        Missing missing;
        std::string expected;  // "folder", "book", "both" or "" (goes on); then the deletions
        std::size_t entries_deleted, cards_removed;
    };
    const std::vector<Case> cases = {
        {"nothing gone", 10, entries_from(0, 10), cards_from(0, 10), {}, "", 0, 0},
        {"first sync", 0, entries_from(0, 10), {}, {}, "", 0, 0},
        {"first sync, no folder", 0, entries_from(0, 10), {}, {true, false}, "", 0, 0},
        {"first sync, no book", 0, {}, cards_from(0, 3), {false, true}, "", 0, 0},
        {"folder gone", 10, entries_from(0, 10), {}, {true, false}, "folder", 10, 0},
        {"every card gone", 10, entries_from(0, 10), {}, {}, "folder", 10, 0},
        {"the one card gone", 1, entries_from(0, 1), {}, {}, "folder", 1, 0},
        {"4 of 4 cards gone", 4, entries_from(0, 4), {}, {}, "folder", 4, 0},
        {"4 of 10 cards gone", 10, entries_from(0, 10), cards_from(4, 10), {}, "", 4, 0},
        {"4 of 7 cards gone", 7, entries_from(0, 7), cards_from(4, 7), {}, "", 4, 0},
        {"exactly half gone", 10, entries_from(0, 10), cards_from(5, 10), {}, "", 5, 0},
        {"5 of 9 cards gone", 9, entries_from(0, 9), cards_from(5, 9), {}, "folder", 5, 0},
        {"book gone", 10, {}, cards_from(0, 10), {false, true}, "book", 0, 10},
        {"book emptied", 10, {}, cards_from(0, 10), {}, "book", 0, 10},
        {"4 of 4 entries gone", 4, {}, cards_from(0, 4), {}, "book", 0, 4},
        {"4 of 10 entries gone", 10, entries_from(4, 10), cards_from(0, 10), {}, "", 0, 4},
        {"exactly half the entries gone", 10, entries_from(5, 10), cards_from(0, 10), {}, "", 0, 5},
        {"5 of 9 entries gone", 9, entries_from(5, 9), cards_from(0, 9), {}, "book", 0, 5},
        {"both sides gone: nothing to delete", 10, {}, {}, {}, "", 0, 0},
        {"both missing", 10, {}, {}, {true, true}, "both", 0, 0},
        {"most cards gone with the rest of the entries",
         10,
         entries_from(8, 10),
         {},
         {},
         "folder",
         2,
         0},
        {"unreadable cards are not gone",
         10,
         entries_from(0, 10),
         cards_from(0, 10, false),
         {},
         "",
         0,
         0},
    };
    for (const Case& c : cases) {
        const Planned r = run(paired(c.paired), c.entries, c.cards);
        EXPECT_EQ(r.plan.gone.paired, c.paired) << c.what;
        const Verdict v = judge(r.plan, c.missing);
        const std::string refused = v.folder_lost && v.book_lost ? "both"
                                    : v.folder_lost              ? "folder"
                                    : v.book_lost                ? "book"
                                                                 : "";
        EXPECT_EQ(refused, c.expected) << c.what;
        EXPECT_EQ(v.refused(), !c.expected.empty()) << c.what;
        EXPECT_EQ(v.entries_deleted, c.entries_deleted) << c.what;
        EXPECT_EQ(v.cards_removed, c.cards_removed) << c.what;
    }
}

TEST(SyncGuard, CardsGoneForEntriesChangedSinceDeleteNothing) {
    // Every card gone, but every entry edited since: the cards are written again, nothing is
    // deleted, and the sync goes on; with the folder itself gone it is refused all the same.
    std::vector<OldPair> pairs;
    std::vector<std::uint64_t> entries;
    for (std::size_t i = 0; i < 6; ++i) {
        pairs.push_back(edited(pair(0x100 + i, 0x200 + i, std::to_string(i) + ".vcf"), 0x300 + i));
        entries.push_back(0x300 + i);
    }
    const Planned r = run(pairs, entries, {});
    EXPECT_EQ(r.plan.gone.cards, 6u);
    for (std::size_t i = 0; i < r.plan.pairs.size(); ++i) {
        EXPECT_EQ(outcome(r, i), "-/again");
    }
    EXPECT_FALSE(judge(r.plan, {}).refused());
    EXPECT_TRUE(judge(r.plan, {true, false}).folder_lost);
}

}  // namespace
