// Inside the book layer: the one rewrite that every change makes.
//
// Under a lock that excludes every other rewrite (the backup's), the change looks at the data
// file as it is then and is checked against it; the new content is written to the backup,
// which is emptied in place first and has the data file's permission bits. The backup, synced
// and checked to hold exactly the records written, is copied to a temporary file, which must
// receive every one of them before it replaces the data file in one step: the data file always
// holds its old or its new content in full. Whatever fails leaves the data file as it was and
// the backup holding its records.
#pragma once

#include "book/book.h"

// Makes the change that prepare fills, or given when prepare is null. passed_through, when
// given, ends holding the last record copied from the data file.
BookError rewrite_book(platform::Files& files, const Origin& origin, const Prepare* prepare,
                       const Change* given, polozka* passed_through);
