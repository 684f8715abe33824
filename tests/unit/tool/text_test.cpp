// Code page 852, folding for search, and records made from contacts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/cp852.h"
#include "base/fold.h"
#include "formats/entry/contact.h"
#include "tests/unit/misfit_print.h"
#ifndef _WIN32
#include "platform/codepage_posix.h"
#endif

namespace {

#ifndef _WIN32
TEST(Cp852, EveryByteAsIconvHasIt) {
    const platform::posix::Recoder iconv("UTF-8", "CP852");
    ASSERT_TRUE(iconv.valid());
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(cp852_to_utf8(byte), iconv.convert(byte)) << "byte " << b;
    }
}
#endif

TEST(Cp852, EveryByteComesBack) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all += static_cast<char>(b);
    }
    Cp852Loss loss;
    EXPECT_EQ(utf8_to_cp852(cp852_to_utf8(all), loss), all);
    EXPECT_EQ(loss.missing, "");
    EXPECT_EQ(loss.invalid, 0u);
}

TEST(Cp852, WhatCannotBeKeptIsCounted) {
    struct Case {
        std::string utf8, cp852, missing;
        std::size_t invalid;
    };
    const std::vector<Case> cases = {
        {"Dvořák", "Dvo\xFD\xA0k", "", 0},
        {"€ and 😀 and €", "? and ? and ?", "€😀", 0},  // each lacking character named once
        {"a\xC3(b", "a?(b", "", 1},                   // a cut-off sequence
        {"\xE0\x80\x80", "???", "", 3},               // overlong: no character
        {"\xEF\xBF\xBD", "?", "\xEF\xBF\xBD", 0},     // U+FFFD itself is a character
    };
    for (const Case& c : cases) {
        Cp852Loss loss;
        EXPECT_EQ(utf8_to_cp852(c.utf8, loss), c.cp852) << c.utf8;
        EXPECT_EQ(loss.missing, c.missing) << c.utf8;
        EXPECT_EQ(loss.invalid, c.invalid) << c.utf8;
    }
}

TEST(Fold, CaseAndDiacriticsAreIgnored) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Dvořák", "dvorak"},
        {"ŘÍHA", "riha"},
        {"Žluťoučký", "zlutoucky"},
        {"ĚŠČŘŽÝÁÍÉÚŮ", "escrzyaieuu"},
        {"Łódź", "lodz"},
        {"Straße", "strasse"},
        {"Ærø", "aero"},
        {"×÷", "×÷"},
        {"Ελλάδα", "Ελλάδα"},
        {"a\xFFz", "a\xFFz"},  // a byte that is no character stays
    };
    for (const auto& [text, folded] : cases) {
        EXPECT_EQ(fold(text), folded) << text;
    }
}

std::string field(const polozka& pol, std::size_t i) {
    return std::string(stored_text(pol, i));
}

TEST(Record, FieldsAreCutConvertedAndTold) {
    Contact c;
    c.text[field::jmeno] = std::string(20, 'x');                      // fills the field exactly
    c.text[field::prijmeni] = "Žluťoučký koníček úpěl ďábelské ódy";  // 35 letters: cut to 20
    c.text[field::adresa] = "Straße 1 €";
    c.text[field::email] = "a\tb";
    Misfits misfits;
    const polozka pol = record_of(c, misfits);
    EXPECT_EQ(field(pol, field::jmeno), std::string(20, 'x'));
    EXPECT_EQ(cp852_to_utf8(field(pol, field::prijmeni)), "Žluťoučký koníček úp");
    EXPECT_EQ(field(pol, field::adresa),
              "Stra\xE1"
              "e 1 ?");
    // An address is stored whole or not at all: "a?b" would be another address.
    EXPECT_EQ(field(pol, field::email), "");
    EXPECT_EQ(misfits, (Misfits{{Misfit::Kind::cut, "prijmeni", "Žluťoučký koníček úp"},
                                {Misfit::Kind::missing_characters, "adresa", "€"},
                                {Misfit::Kind::not_stored, "email", "a\tb"}}));
    // Every field ends inside itself, the rest of the record zero.
    for (std::size_t i = 0; i < field_count; ++i) {
        EXPECT_LT(stored_text(pol, i).size(), fields[i].size);
    }
}

TEST(Record, ATextCutAfterASpaceDoesNotEndWithIt) {
    Contact c;
    c.text[field::adresa] = std::string(27, 'a') + " 5 bbb";
    Misfits misfits;
    const polozka pol = record_of(c, misfits);
    EXPECT_EQ(field(pol, field::adresa), std::string(27, 'a') + " 5");
}

TEST(Record, TextsDecideEqualityAndHash) {
    polozka a{};
    polozka b{};
    std::memcpy(a.jmeno, "Jan\0xx", 6);
    std::memcpy(b.jmeno, "Jan\0yy", 6);  // different bytes after the terminator
    EXPECT_TRUE(same_texts(a, b));
    EXPECT_EQ(text_hash(a), text_hash(b));
    // A text that moves from one field to the next is another entry.
    polozka c{};
    std::memcpy(c.prijmeni, "Jan", 3);
    EXPECT_FALSE(same_texts(a, c));
    EXPECT_NE(text_hash(a), text_hash(c));
}

TEST(Record, DamagedFieldsEndWithTheirField) {
    polozka pol;
    std::memset(&pol, 'A', sizeof pol);  // no terminator anywhere
    for (std::size_t i = 0; i < field_count; ++i) {
        EXPECT_EQ(stored_text(pol, i).size(), fields[i].size);
    }
}

}  // namespace
