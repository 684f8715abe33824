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
    a.facts = {321, -5, 99};
    a.uid = "adresar-0123456789abcdef";
    a.file = "adresar-0123456789abcdef.vcf";
    SyncPair b = a;
    b.has_now = true;
    b.now = 42;
    b.uid = "urn:uuid:a\\b\nc";
    b.file = "x\x01y.vcf";
    s.pairs = {a, b};
    return s;
}

TEST(SyncState, WrittenAndReadBack) {
    const SyncState s = sample();
    SyncState back;
    std::string why;
    ASSERT_TRUE(read_state(write_state(s), back, why)) << why;
    EXPECT_EQ(back.folder, s.folder);
    ASSERT_EQ(back.pairs.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(back.pairs[i].entry, s.pairs[i].entry);
        EXPECT_EQ(back.pairs[i].has_now, s.pairs[i].has_now);
        EXPECT_EQ(back.pairs[i].identity(), s.pairs[i].identity());
        EXPECT_EQ(back.pairs[i].card, s.pairs[i].card);
        EXPECT_EQ(back.pairs[i].facts, s.pairs[i].facts);
        EXPECT_EQ(back.pairs[i].uid, s.pairs[i].uid);
        EXPECT_EQ(back.pairs[i].file, s.pairs[i].file);
    }
    // One line a pair: nothing of a name breaks a line.
    const std::string text = write_state(s);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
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
            s[s.rfind("end\t2") + 4] = '3';
            return s;
        }(),
        good + "pair\t0\n",  // after the end
    };
    for (const std::string& bytes : damaged) {
        SyncState s;
        std::string why;
        EXPECT_FALSE(read_state(bytes, s, why)) << bytes;
        EXPECT_FALSE(why.empty());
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
