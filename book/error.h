// What a reading or a change of the book could not do, as a value. The book layer says nothing
// itself: each program tells it in its own words (addressbook/book_messages.cpp,
// adresar-tool/text/book_errors.cpp). A change that fails leaves the data file as it was.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

struct BookError {
    enum class Kind {
        none,
        file,             // a step on a file failed: file holds the step, the file, the reason
        refused,          // the caller's own look at the book under the lock refused the change
        full,             // path holds the most slots a book can have: no entry can be added
        too_many,         // the change would leave count slots in path, more than wanted
        entry_changed,    // the slot of path no longer holds the entry the change was made for
        book_changed,     // path is no longer the book the change was made for
        shrank,           // path ended before the slot to be read
        copy_shrank,      // path gave count of the wanted records
        backup_size,      // the written backup (path) holds count bytes instead of wanted
        temporary_short,  // the temporary file (path) received count of the wanted records
    };

    Kind kind = Kind::none;
    platform::FileResult file;  // Kind::file
    std::string path;           // the file the other kinds are about
    std::int64_t count = 0;
    std::int64_t wanted = 0;

    bool ok() const { return kind == Kind::none; }

    // No error when r is ok, else the failed step.
    static BookError of(const platform::FileResult& r);
    static BookError about(Kind kind, std::string path, std::int64_t count = 0,
                           std::int64_t wanted = 0);
};
