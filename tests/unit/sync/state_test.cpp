// The sync state's file: written and read back, and damaged files refused.
#include "sync/state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SyncState sample() {
    SyncState s;
    s.folder = "/home/jana/.contacts/adresář\twith tab";
    SyncPair a;
    a.entry = 0x0123456789abcdefULL;
    a.card = 0xfedcba9876543210ULL;
    a.facts = CardFacts::of(321, -5, 99);
    SyncPair b = a;
    b.has_now = true;
    b.now = 42;
    EXPECT_TRUE(s.add(a, "adresar-0123456789abcdef", "adresar-0123456789abcdef.vcf"));
    EXPECT_TRUE(s.add(b, "urn:uuid:a\\b\nc", "x\x01y.vcf"));
    EXPECT_TRUE(s.add(a, "", "bez-uid.vcf"));
    return s;
}

TEST(SyncState, WrittenAndReadBack) {
    const SyncState s = sample();
    const std::string text = write_state(s);
    SyncState whole;
    std::string why;
    ASSERT_TRUE(read_state(text, whole, why)) << why;
    EXPECT_EQ(whole.folder, s.folder);
    ASSERT_EQ(whole.pairs.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(same_hashes(whole.pairs[i], s.pairs[i]));
        EXPECT_EQ(whole.pairs[i].identity(), s.pairs[i].identity());
        EXPECT_EQ(whole.uid(whole.pairs[i]), s.uid(s.pairs[i]));
        EXPECT_EQ(whole.file(whole.pairs[i]), s.file(s.pairs[i]));
    }
    // One line a pair: nothing of a name breaks a line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
    // A state moved or copied keeps its names (its pairs know them by place, not by address).
    SyncState moved = std::move(whole);
    const SyncState copied = moved;
    moved = SyncState{};
    EXPECT_EQ(copied.uid(copied.pairs[0]), "adresar-0123456789abcdef");
    EXPECT_EQ(copied.file(copied.pairs[2]), "bez-uid.vcf");
    EXPECT_EQ(copied.uid(copied.pairs[2]), "");
}

TEST(SyncState, CardFactsTellEachNumberApart) {
    const CardFacts facts = CardFacts::of(321, 1700000000123456789, 99);
    EXPECT_EQ(facts, CardFacts::of(321, 1700000000123456789, 99));
    EXPECT_NE(facts, CardFacts::of(322, 1700000000123456789, 99));
    EXPECT_NE(facts, CardFacts::of(321, 1700000000123456790, 99));
    EXPECT_NE(facts, CardFacts::of(321, 1700000000123456789, 100));
    EXPECT_NE(CardFacts::of(1, 2, 3), CardFacts::of(3, 2, 1));  // not a sum of the three
}

TEST(SyncState, ADamagedFileIsRefused) {
    const std::string good = write_state(sample());
    const std::vector<std::string> damaged = {
        "",
        good.substr(0, good.size() - 1),      // the last line without its end
        good.substr(0, good.rfind("end\t")),  // cut before the count
        "adresar-tool sync 2\n" + good.substr(good.find('\n') + 1),  // another version
        [&] {
            std::string s = good;
            s[s.find("pair\t") + 5] = 'g';
            return s;
        }(),
        [&] {
            std::string s = good;
            s[s.rfind("end\t3") + 4] = '4';
            return s;
        }(),
        good + "pair\t0\n",  // after the end
        // What no sync writes: a folder no system call can name, a pair's card that is not a
        // card of the folder, or lies outside it.
        [&] {
            std::string s = good;
            s[s.find("folder\t") + 7] = '\0';
            return s;
        }(),
        [&] {
            std::string s = good.substr(0, good.find("bez-uid.vcf"));
            s += "bez-uid.txt";
            s += good.substr(good.find("bez-uid.vcf") + 11);
            return s;
        }(),
        [&] {
            std::string s = good.substr(0, good.find("bez-uid.vcf"));
            s += "../bez-uid.vcf";
            s += good.substr(good.find("bez-uid.vcf") + 11);
            return s;
        }(),
        // A card's facts as three numbers, not their hash.
        [&] {
            std::size_t facts = good.find("pair\t");
            for (int field = 0; field < 4; ++field) {
                facts = good.find('\t', facts) + 1;
            }
            std::string s = good.substr(0, facts);
            s += "321\t-5\t99";
            s += good.substr(facts + 16);
            return s;
        }(),
    };
    for (const std::string& bytes : damaged) {
        SyncState s;
        std::string why;
        EXPECT_FALSE(read_state(bytes, s, why)) << bytes;
        EXPECT_FALSE(why.empty());
        EXPECT_TRUE(s.pairs.empty());
    }
}

TEST(SyncState, APairMergedIntoAnotherKeepsThatCardsName) {
    SyncState s;
    s.folder = "/f";
    SyncPair a;
    a.entry = 1;
    SyncPair b;
    b.entry = 2;
    ASSERT_TRUE(s.add(a, "a", "a.vcf"));
    ASSERT_TRUE(s.add(b, "b", "b.vcf", "a\tb.vcf"));
    const std::string text = write_state(s);
    EXPECT_NE(text.find("\tb.vcf\ta\\tb.vcf\n"), std::string::npos) << text;
    SyncState back;
    std::string why;
    ASSERT_TRUE(read_state(text, back, why)) << why;
    ASSERT_EQ(back.pairs.size(), 2u);
    EXPECT_FALSE(back.pairs[0].has_into);
    EXPECT_EQ(back.into(back.pairs[0]), "");
    EXPECT_TRUE(back.pairs[1].has_into);
    EXPECT_EQ(back.into(back.pairs[1]), "a\tb.vcf");
    EXPECT_EQ(write_state(back), text);
    // Marked later, as a merge marks it.
    ASSERT_TRUE(back.merge_into(back.pairs[0], "c.vcf"));
    EXPECT_EQ(back.into(back.pairs[0]), "c.vcf");
    // What no merge writes: a card outside the folder, a field more.
    for (const std::string& damaged :
         {text.substr(0, text.find("a\\tb.vcf")) + "../a.vcf\nend\t2\n",
          text.substr(0, text.find("a\\tb.vcf")) + "a.vcf\tx.vcf\nend\t2\n"}) {
        SyncState refused;
        EXPECT_FALSE(read_state(damaged, refused, why)) << damaged;
        EXPECT_TRUE(refused.pairs.empty());
    }
}

TEST(SyncState, FileNames) {
    const std::string name = state_file_name("/home/jana/.contacts/adresar");
    EXPECT_TRUE(is_state_file_name(name));
    EXPECT_EQ(name.substr(0, 13), "adresar.sync-");
    EXPECT_NE(name, state_file_name("/home/jana/.contacts/jine"));
    EXPECT_FALSE(is_state_file_name(name + ".tmp"));
    EXPECT_FALSE(is_state_file_name("adresar.sync-xyz"));
}

}  // namespace
