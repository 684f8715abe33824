// Text folded for searching as a Czech user expects: case and diacritics ignored, so that
// "dvorak" finds Dvořák, "ŘÍHA" finds Říha and "zlutoucky" finds Žluťoučký.
#pragma once

#include <string>
#include <string_view>

// UTF-8 text folded: Latin letters lower-case without their marks (ß as ss, æ as ae); other
// characters as they are. Bytes that are no UTF-8 character are kept.
std::string fold(std::string_view utf8);

// A code page 852 byte folded as fold folds the character it stands for, so that a record's
// stored texts are folded without converting them first.
std::string_view fold_cp852(unsigned char byte);
