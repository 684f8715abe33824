// The card files of a folder a sync works on, and reading one.
#pragma once

#include <string>
#include <string_view>

#include "formats/vcard/card_merge.h"
#include "sync/plan.h"

// The folder's card files: its .vcf files but hidden ones, each with what the file system says
// of it. False, told, when the folder cannot be read.
bool scan_folder(const std::string& folder, FolderCards& cards);

// Reads a card file whole: its bytes and what they give. False with why (Czech) when it cannot
// be read or is not one card.
bool read_folder_card(const std::string& folder, std::string_view file, std::string& bytes,
                      ReadCard& card, std::string& why);
