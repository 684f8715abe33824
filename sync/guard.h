// Whether a sync would empty one side because the other vanished or was emptied: a folder on a
// disk not mounted or moved away, a phone reset or an account synced empty, adresar.dat removed
// or replaced by an empty book. Taken for deletions, each would delete the other side wholesale,
// and what a sync deletes has no way back; such a sync is refused unless forced. A few
// deletions are a day's work and go on.
#pragma once

#include <cstddef>

#include "sync/plan.h"

// Up to this many pairs gone on a side, only all of them is wholesale; from it on, more than
// half of them is too. 4 of 10 cards gone is a day's deletions on a phone, 4 of 4 a folder
// emptied, 5 of 9 most of it.
inline constexpr std::size_t wholesale_from = 5;

// True when gone of the paired pairs of the last sync is all of them, or more than half of
// them and at least wholesale_from. Never when nothing was paired (a first sync).
bool wholesale(std::size_t gone, std::size_t paired);

// Which side is missing altogether as the sync found it.
struct Missing {
    bool folder = false;  // the folder does not exist
    bool book = false;    // adresar.dat does not exist
};

// What the sync would delete, and which side's loss makes it refuse. A side missing is refused
// whenever the last sync paired anything (the folder is then not made again, nor the book);
// a side emptied when wholesale says so of it and the sync would delete on the other side for
// it (entries all changed meanwhile only get their cards written again).
struct Verdict {
    std::size_t entries_deleted = 0;  // entries the sync deletes, their cards gone
    std::size_t cards_removed = 0;    // cards it removes, their entries gone
    bool folder_lost = false;         // the folder vanished or was emptied: entries would go
    bool book_lost = false;           // the book vanished or was emptied: cards would go
    bool refused() const { return folder_lost || book_lost; }
};

Verdict judge(const Plan& plan, Missing missing);
