// One pair's step of the changes (adresar-tool/sync/apply.h): its book's side, then its folder's.
#pragma once

#include <memory>
#include <string>

#include "adresar-tool/sync/apply.h"
#include "adresar-tool/sync/new_card_names.h"

class Steps {
  public:
    Steps(const PlanInput& in, LearntCards& learnt, platform::FolderWriter* writer,
          SyncChanges& changes, Report& report)
        : in_(in), learnt_(learnt), writer_(writer), changes_(changes), report_(report) {}

    // The pair's changes; false, told, when a card cannot be read or written.
    bool apply(int i, const PlannedPair& p);
    // A pair left as the last sync left it, told.
    void skip(const PlannedPair& p);
    void report_conflict(const PlannedPair& p);
    // A pair merged into another whose card cannot take it now, told.
    void wait(const PlannedPair& p);

  private:
    bool book_step(int i, const PlannedPair& p);
    bool take_card(int i, const PlannedPair& p);
    // The entry's e-mail and URL kept in record where the card's are too long for the book.
    void keep_whole_addresses(const std::string& file, const Misfits& misfits, const polozka& entry,
                              polozka& record);
    bool folder_step(int i, const PlannedPair& p);
    bool merge_card(int i, const PlannedPair& p);
    bool absorb(int i, const ReadCard& card, std::string& bytes);
    std::string into_file(const PlannedPair& p) const;
    bool write_card(int i, const PlannedPair& p);
    bool put(int i, CardOut card, const std::string& bytes);
    void tell_losses(const PlannedPair& p);

    std::string card_file(const PlannedPair& p) const;
    // "položka 3 (Jan Novák)"; the noun in the case the sentence needs ("dostane texty položky
    // 3", "karta pro položku 3").
    std::string entry_label(int entry, const char* noun = "položka") const;
    void would(std::string line);  // what a dry run says it would do

    const PlanInput& in_;
    LearntCards& learnt_;
    platform::FolderWriter* writer_;
    SyncChanges& changes_;
    Report& report_;
    std::unique_ptr<NewCardNames> names_;  // made for the first new card
};
