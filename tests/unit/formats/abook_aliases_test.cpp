// abook's own file and mutt's aliases, read a piece at a time, and their records as entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/abook/abook.h"
#include "formats/mail/aliases.h"
#include "tests/unit/misfit_print.h"

namespace {

template <typename Reader>
bool feed_in_pieces(Reader& reader, const std::string& text, std::size_t piece) {
    bool ok = true;
    for (std::size_t at = 0; ok && at < text.size(); at += piece) {
        ok = reader.feed(std::string_view(text).substr(at, piece));
    }
    return ok && reader.finish();
}

TEST(Abook, FileAsAbookWritesIt) {
    const std::string file =
        "# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n\n"
        "[0]\nname=Ing. Jan Dvořák\nemail=jan@dvorak.cz,jan2@dvorak.cz\naddress=Dlouhá 12\n"
        "address2=2. patro\ncity=Praha\nzip=110 00\ncountry=Česko\nphone=+420222333444\n"
        "workphone=+420111\nmobile=+420777888999\nfax=+420555\nnick=honza\n"
        "url=http://www.dvorak.cz\nnotes=poznámka\n\n[1]\nname=Květa Říha\n"
        "email=kveta@riha.cz\n";
    EXPECT_TRUE(looks_like_abook(file));
    EXPECT_TRUE(looks_like_abook("\n[Format]\r\n"));
    EXPECT_FALSE(looks_like_abook("[0]\nname=x\n"));
    for (const std::size_t piece : {file.size(), std::size_t{1}, std::size_t{4}}) {
        std::vector<AbookRecord> records;
        AbookReader reader([&](AbookRecord& r) {
            records.push_back(r);
            return true;
        });
        ASSERT_TRUE(feed_in_pieces(reader, file, piece)) << reader.error();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].section, "0");
        EXPECT_EQ(records[0].line, 8u);
        Misfits misfits;
        const Contact c = contact_of_abook(records[0], misfits);
        const std::vector<std::string> texts(c.text.begin(), c.text.end());
        EXPECT_EQ(texts, (std::vector<std::string>{"Ing.", "Jan", "Dvořák", "Dlouhá", "12", "11000",
                                                   "jan@dvorak.cz", "http://www.dvorak.cz",
                                                   "+420222333444", "+420777888999"}));
        EXPECT_EQ(misfits, (Misfits{{Misfit::Kind::another_email, "", "jan2@dvorak.cz"},
                                    {Misfit::Kind::another_telephone, "", "+420111"},
                                    {Misfit::Kind::fax, "", "+420555"},
                                    {Misfit::Kind::address_part, "extended", "2. patro"},
                                    {Misfit::Kind::address_part, "city", "Praha"},
                                    {Misfit::Kind::address_part, "country", "Česko"},
                                    {Misfit::Kind::not_kept, "nick", ""},
                                    {Misfit::Kind::not_kept, "notes", ""}}));
    }
}

TEST(Abook, WhatIsNoAbookFile) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"name=x\n", "řádek před prvním oddílem"},
        {"[0]\njust text\n", "řádek bez „=“"},
        {"[0\n", "oddíl bez „]“"},
        {std::string("[0]\nname=a\0", 11), "binární data (bajt 0)"},
    };
    for (const auto& [text, error] : cases) {
        AbookReader reader([](AbookRecord&) { return true; });
        EXPECT_FALSE(feed_in_pieces(reader, text, 3)) << text;
        EXPECT_EQ(reader.error().substr(0, error.size()), error) << text;
        EXPECT_EQ(reader.error_line(), text.find('\n') + 1 == text.size() ? 1u : 2u) << text;
    }
}

TEST(MailAddresses, EachFormAnAddressIsWritten) {
    struct Case {
        std::string list;
        std::vector<std::pair<std::string, std::string>> addresses;  // name, address
    };
    const std::vector<Case> cases = {
        {"Jan Novák <jan@a.cz>", {{"Jan Novák", "jan@a.cz"}}},
        {"\"Novák, Jan\" <jan@a.cz>", {{"Novák, Jan", "jan@a.cz"}}},
        {"jan@a.cz (Jan Novák)", {{"Jan Novák", "jan@a.cz"}}},
        {"jan@a.cz", {{"", "jan@a.cz"}}},
        {"<jan@a.cz>", {{"", "jan@a.cz"}}},
        {"a@x.cz, \"B, b\" <b@x.cz>,c@x.cz", {{"", "a@x.cz"}, {"B, b", "b@x.cz"}, {"", "c@x.cz"}}},
        {"\"Say \\\"hi\\\"\" <s@x.cz>", {{"Say \"hi\"", "s@x.cz"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> got;
        for (const MailAddress& a : parse_address_list(c.list)) {
            got.emplace_back(a.name, a.address);
        }
        EXPECT_EQ(got, c.addresses) << c.list;
    }
}

TEST(MuttAliases, AliasFilesAndTheirEntries) {
    const std::string file =
        "# aliases\n"
        "alias honza Ing. Jan Dvořák <jan@dvorak.cz>\n"
        "alias -group rodina kveta \"Říha, Květa\" <kveta@riha.cz> # sestřenice\n"
        "set sort=threads\n"
        "alias pratele a@x.cz, \\\n"
        "  Bedřich Beneš <b@x.cz>\n"
        "alias prazdny\n";
    EXPECT_TRUE(looks_like_mutt_aliases(file));
    EXPECT_FALSE(looks_like_mutt_aliases("aliases: x\n"));
    for (const std::size_t piece : {file.size(), std::size_t{1}, std::size_t{6}}) {
        std::vector<MuttAlias> aliases;
        std::vector<std::pair<std::string, std::size_t>> others;
        MuttAliasReader reader(
            [&](MuttAlias& a) {
                aliases.push_back(a);
                return true;
            },
            [&](std::string_view command, std::size_t line) {
                others.emplace_back(command, line);
            });
        ASSERT_TRUE(feed_in_pieces(reader, file, piece)) << reader.error();
        ASSERT_EQ(aliases.size(), 4u);
        EXPECT_EQ(others, (std::vector<std::pair<std::string, std::size_t>>{{"set", 4}}));
        EXPECT_EQ(aliases[2].line, 5u);
        std::vector<std::vector<std::string>> entries;
        Misfits misfits;
        for (const MuttAlias& a : aliases) {
            const Contact c = contact_of_alias(a, misfits);
            entries.push_back({c.text[field::titul], c.text[field::jmeno], c.text[field::prijmeni],
                               c.text[field::email]});
        }
        EXPECT_EQ(entries,
                  (std::vector<std::vector<std::string>>{{"Ing.", "Jan", "Dvořák", "jan@dvorak.cz"},
                                                         {"", "Květa", "Říha", "kveta@riha.cz"},
                                                         {"", "", "", "a@x.cz"},
                                                         {"", "", "", ""}}));
        EXPECT_EQ(misfits, (Misfits{{Misfit::Kind::another_email, "", "b@x.cz"}}));
    }
}

}  // namespace
