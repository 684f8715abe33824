// The tool's words for a count: each phrase its messages build around a number, the noun in the
// case the message needs and a verb before it agreeing with it, all on the one rule of say.h
// (plural: 1; 2 to 4; 0 and 5 on). A message that takes a number says it through one of these.
#pragma once

#include <string>

namespace counts {

// Nouns, as a subject: "1 položka", "3 položky", "5 položek".
std::string entries(long n);
std::string cards(long n);
std::string records(long n);        // "1 záznam"
std::string empty_records(long n);  // "1 prázdný záznam"
std::string bytes(long n);          // "1 bajt", also as an object
std::string characters(long n);     // "1 znak", also as an object ("zkráceno na 5 znaků")
std::string slots(long n);          // "1 místo"
std::string others(long n);         // "1 další", "5 dalších" (names not listed)

// As an object: "(má) 1 položku", "(vymazal) 3 položky".
std::string entries_object(long n);
std::string cards_object(long n);
// "první položku" of 1, "první 3 položky", "prvních 5 položek".
std::string first_entries(long n);

// A verb before the count: "přibyla by 1 položka", "přibyly by 3 položky", "přibylo by 5 položek".
std::string would_be_added(long n);
std::string entries_written(long n);  // "zapsána 1 položka"
std::string records_written(long n);  // "zapsán 1 záznam"
std::string bytes_written(long n);    // "zapsán 1 bajt"

// The count of a tally, what became of them after it: "1 položka přidána", "3 karty zapsány";
// and of the same kind of thing the tally named first: "1 změněna", "5 beze změny".
std::string entries_added(long n);
std::string cards_written(long n);
std::string changed(long n);
std::string deleted(long n);
std::string removed(long n);
std::string skipped(long n);
std::string groups_skipped(long n);  // "1 skupina kontaktů přeskočena"
std::string unchanged(long n);

}  // namespace counts
