#include "base/utf8_in_cp852.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/cp852.h"

namespace {

std::string joined(std::string_view a, std::string_view b, std::string_view c = {}) {
    std::string text(a);
    text.append(b);
    text.append(c);
    return text;
}

std::string cp852(std::string_view utf8) {
    Cp852Loss loss;
    return utf8_to_cp852(utf8, loss);
}

// The letters of the languages code page 852 is for, and what stands beside them in a record.
const std::string_view letters[] = {
    "a", "á", "ä", "b", "c", "č", "ć", "d", "ď", "đ", "e", "é", "ě", "ë", "ę", "f", "g", "h", "i",
    "í", "î", "j", "k", "l", "ĺ", "ľ", "ł", "m", "n", "ň", "ń", "o", "ó", "ô", "ö", "ő", "p", "q",
    "r", "ř", "ŕ", "s", "š", "ś", "ş", "t", "ť", "ţ", "u", "ú", "ů", "ü", "ű", "v", "w", "x", "y",
    "ý", "z", "ž", "ź", "ż", "A", "Á", "Ä", "Ă", "Ą", "C", "Č", "Ć", "Ç", "D", "Ď", "Đ", "E", "É",
    "Ě", "Ë", "Ę", "I", "Í", "Î", "L", "Ĺ", "Ľ", "Ł", "N", "Ň", "Ń", "O", "Ó", "Ô", "Ö", "Ő", "R",
    "Ř", "Ŕ", "S", "Š", "Ś", "Ş", "T", "Ť", "Ţ", "U", "Ú", "Ů", "Ü", "Ű", "Y", "Ý", "Z", "Ž", "Ź",
    "Ż", "ß", "ă", "ą", "0", "9", ".", "-", "@", "+", "/", "_", ",", "§", "°", "×", "÷", "«", "»",
};

TEST(Utf8InCp852, TextTypedInCodePage852IsNeverTakenForUtf8) {
    // Any two characters side by side, so every word of real text.
    for (const std::string_view a : letters) {
        for (const std::string_view b : letters) {
            const std::string text = cp852(joined(a, b));
            EXPECT_FALSE(holds_utf8_letters(text)) << a << b;
        }
    }
    for (const char* word : {"Žluťoučký kůň úpěl ďábelské ódy", "těžký", "Říčany", "Ďáblice",
                             "Ňůžek", "Ěšč", "─a", "┼ ├1"}) {
        EXPECT_FALSE(holds_utf8_letters(cp852(word))) << word;
    }
}

TEST(Utf8InCp852, Utf8OfEveryLetterOfCodePage852IsSeen) {
    for (const std::string_view letter : letters) {
        if (static_cast<unsigned char>(letter[0]) < 0x80 || letter == "×" || letter == "÷" ||
            letter[0] == '\xC2') {
            continue;  // ASCII, and the signs that are no letters
        }
        // The UTF-8 bytes as they were stored, alone and inside a word.
        EXPECT_TRUE(holds_utf8_letters(letter)) << letter;
        EXPECT_TRUE(holds_utf8_letters(joined("x", letter, "y"))) << letter;
    }
    EXPECT_TRUE(holds_utf8_letters("\xC5\xA0\xC3\xA1rka"));  // Šárka
}

TEST(Utf8InCp852, OtherUtf8IsLeftAlone) {
    // Signs, and letters that code page 852 lacks, would have been stored as "?" or as a sign:
    // their bytes are as likely code page 852 text.
    for (const char* text : {"\xC2\xA7", "\xC2\xB0", "\xC3\x97", "\xC3\xB7", "\xC3\xA0", "\xC4\x80",
                             "\xC5\x93", "\xCB\x87", "\xE2\x82\xAC", "\xC3", "\xC5"}) {
        EXPECT_FALSE(holds_utf8_letters(text)) << text;
    }
}

}  // namespace
