// Inside the book layer: the way from the book as it is (its fingerprint book_hash, its slots
// records) to another book of its history, as a change.
#pragma once

#include "book/book.h"

BookError plan_undo(Book& book, std::uint64_t book_hash, std::int32_t slots, bool force, Way& way);
BookError plan_restore(Book& book, std::uint64_t number, std::uint64_t book_hash,
                       std::int32_t slots, bool force, Way& way);
