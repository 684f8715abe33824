// The writers of other programs' formats: what each writes of an entry, the alias keys, and
// the read-back that tells what the import would not give back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/abook/abook_write.h"
#include "formats/entry/base64_encode.h"
#include "formats/export/peer_export.h"
#include "formats/ldif/ldif_write.h"
#include "formats/mail/alias_write.h"

namespace {

Contact contact(std::vector<std::string> texts) {
    Contact c;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        c.text[i] = texts[i];
    }
    return c;
}

const Contact dvorak = contact({"Ing.", "Jan", "Dvořák", "Dlouhá", "12", "11000", "jan@dvorak.cz",
                                "www.dvorak.cz", "+420222333444", "+420777888999"});

TEST(PeerWriters, Base64AsRfc4648Tells) {
    for (const auto& [bytes, encoded] : std::vector<std::pair<std::string, std::string>>{
             {"", ""},
             {"f", "Zg=="},
             {"fo", "Zm8="},
             {"foo", "Zm9v"},
             {"foob", "Zm9vYg=="},
             {"fooba", "Zm9vYmE="},
             {"foobar", "Zm9vYmFy"},
             {std::string("\xff\xfe\x00", 3), "//4A"}}) {
        EXPECT_EQ(base64_encoded(bytes), encoded) << bytes;
    }
}

TEST(PeerWriters, LdifValuesThatAreNotSafeStringsGoInBase64) {
    std::string out;
    write_ldif(out, contact({"", "Jan", " mezera", "", "", "", "a@b.cz", ":x", "<y", "z "}));
    EXPECT_NE(out.find("\ngivenName: Jan\n"), std::string::npos);
    EXPECT_NE(out.find("\nmail: a@b.cz\n"), std::string::npos);
    EXPECT_NE(out.find("\nsn:: IG1lemVyYQ==\n"), std::string::npos);  // " mezera"
    EXPECT_NE(out.find("\nhomeurl:: Ong=\n"), std::string::npos);     // ":x"
    EXPECT_NE(out.find("\nhomePhone:: PHk=\n"), std::string::npos);   // "<y"
    EXPECT_NE(out.find("\nmobile:: eiA=\n"), std::string::npos);      // "z "
    EXPECT_EQ(out.find("personalTitle"), std::string::npos);          // empty: not written
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
}

TEST(PeerWriters, LdifDistinguishedNameEscapesItsSpecials) {
    std::string out;
    write_ldif(out, contact({"", "Jan", "Nový, ml.+x", "", "", "", "a=b@c.cz"}));
    // dn: cn=Jan Nový\, ml.\+x,mail=a\=b@c.cz, in base64 for the ý.
    EXPECT_EQ(out.substr(0, out.find('\n')),
              "dn:: " + base64_encoded("cn=Jan Nový\\, ml.\\+x,mail=a\\=b@c.cz"));
}

TEST(PeerWriters, AbookSectionHoldsTheKeysAbookReads) {
    std::string out;
    begin_abook(out, "1.0.0");
    write_abook(out, dvorak, 0);
    write_abook(out, contact({"", "", "", "", "", "", "jen@email.cz"}), 1);
    EXPECT_EQ(out,
              "# abook addressbook file\n\n[format]\nprogram=adresar-tool\nversion=1.0.0\n\n"
              "[0]\nname=Ing. Jan Dvořák\nemail=jan@dvorak.cz\naddress=Dlouhá 12\nzip=11000\n"
              "phone=+420222333444\nmobile=+420777888999\nurl=www.dvorak.cz\n\n"
              "[1]\nname=jen@email.cz\nemail=jen@email.cz\n\n");
}

TEST(PeerWriters, AliasKeysAreUniqueAndTheSameForTheSameBook) {
    const std::vector<Contact> book = {
        dvorak,
        contact({"", "Jan", "Dvořák", "", "", "", "jd@x.cz"}),
        contact({"", "Jan", "Dvořák2", "", "", "", "j2@x.cz"}),  // its key was given already
        contact({"", "", "", "", "", "", "Žofie.K@x.cz"}),
        contact({"", "", "", "", "", "", "", "", "123"}),
        contact({"Bc.", "Jan", "Dvořák", "", "", "", "j3@x.cz"}),
    };
    const std::vector<std::string> expected = {"jan-dvorak", "jan-dvorak2", "jan-dvorak22",
                                               "zofie-k",    "kontakt",     "jan-dvorak3"};
    for (int round = 0; round < 2; ++round) {
        AliasKeys keys;
        std::vector<std::string> given;
        for (const Contact& c : book) {
            given.push_back(keys.next(c));
        }
        EXPECT_EQ(given, expected);
    }
}

TEST(PeerWriters, AliasLineEscapesWhatMuttWouldRun) {
    for (const auto& [jmeno, prijmeni, line] : std::vector<std::array<std::string, 3>>{
             {"Jan", "Dvořák", "alias k Ing. Jan Dvořák <jan@dvorak.cz>\n"},
             {"J`id`", "$HOME", "alias k Ing. J\\`id\\` \\$HOME <jan@dvorak.cz>\n"},
             {"Jan#", "O'Neil", "alias k Ing. Jan\\# O\\'Neil <jan@dvorak.cz>\n"},
             // A special of the mail address grammar: a quoted string, escaped for mutt too.
             {"Jan", "Nový, \"N\"",
              "alias k \\\"Ing. Jan Nový, \\\\\\\"N\\\\\\\"\\\" <jan@dvorak.cz>\n"}}) {
        Contact c = dvorak;
        c.text[field::jmeno] = jmeno;
        c.text[field::prijmeni] = prijmeni;
        std::string out;
        ASSERT_TRUE(write_alias(out, "k", c));
        EXPECT_EQ(out, line);
    }
    std::string out;
    EXPECT_FALSE(write_alias(out, "k", contact({"", "Jan", "Bez-Mailu"})));
    EXPECT_EQ(out, "");
}

TEST(PeerWriters, WhatWouldNotComeBackIsToldAsTheImportGivesIt) {
    struct Case {
        PeerFormat format;
        Contact entry;
        Misfits told;
    };
    using Kind = Misfit::Kind;
    const Contact titled = contact({"ABCDE", "Jan", "Dvořák", "", "", "", "a@b.cz"});
    const Contact street = contact({"", "Eva", "Nová", "Dlouhá 5", "", "", "e@b.cz"});
    const std::vector<Case> cases = {
        {PeerFormat::ldif, dvorak, {}},
        {PeerFormat::abook, dvorak, {}},
        {PeerFormat::mutt, dvorak, {}},
        {PeerFormat::google, dvorak, {}},
        {PeerFormat::outlook, dvorak, {}},
        // A title that no reader takes for one: a whole name gives it to the given names.
        {PeerFormat::ldif, titled, {}},
        {PeerFormat::google, titled, {}},
        {PeerFormat::abook,
         titled,
         {{Kind::not_carried, "titul", ""}, {Kind::not_carried, "jmeno", "ABCDE Jan"}}},
        {PeerFormat::mutt,
         titled,
         {{Kind::not_carried, "titul", ""}, {Kind::not_carried, "jmeno", "ABCDE Jan"}}},
        // A street that ends in a number, and no house number: one text, split on the way in.
        {PeerFormat::outlook,
         street,
         {{Kind::not_carried, "adresa", "Dlouhá"}, {Kind::not_carried, "cp", "5"}}},
        {PeerFormat::mutt, street, {}},  // a mutt alias has no street at all
        // An alias without an e-mail is no alias.
        {PeerFormat::mutt,
         contact({"", "Jan", "Bez-Mailu"}),
         {{Kind::alias_needs_email, "email", ""}}},
    };
    for (const Case& k : cases) {
        PeerExport peer(k.format);
        Misfits misfits;
        if (is_csv(k.format)) {
            peer.row(k.entry, misfits);
        } else {
            std::string out;
            EXPECT_EQ(peer.write(out, k.entry, misfits),
                      k.told.empty() || k.told[0].kind != Kind::alias_needs_email);
        }
        EXPECT_EQ(misfits, k.told) << static_cast<int>(k.format) << " " << full_name(k.entry);
    }
}

}  // namespace
