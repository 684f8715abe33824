// Whole names split into title, given names and surname.
#include "formats/entry/person_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(PersonName, EachFormAPersonsNameComesIn) {
    struct Case {
        std::string whole, titul, jmeno, prijmeni;
    };
    const std::vector<Case> cases = {
        {"Jiří Dvořák", "", "Jiří", "Dvořák"},
        {"Mgr. Jana Nováková", "Mgr.", "Jana", "Nováková"},
        {"prof. Ing. Karel Veselý", "prof. Ing.", "Karel", "Veselý"},
        {"Nováková, Jana", "", "Jana", "Nováková"},
        {"Nováková,Jana", "", "Jana", "Nováková"},
        {"Nováková, Mgr. Jana", "Mgr.", "Jana", "Nováková"},
        {"MUDr. Nováková, Jana Marie", "MUDr.", "Jana Marie", "Nováková"},
        {"Van Damme, Jean-Claude", "", "Jean-Claude", "Van Damme"},
        {"Ing. Jan Novák, Ph.D.", "Ing. Ph.D.", "Jan", "Novák"},
        {"Jan Novák, CSc., MBA", "CSc. MBA", "Jan", "Novák"},
        {"Anna Marie Svobodová", "", "Anna Marie", "Svobodová"},
        {"Jan Novák ml.", "", "Jan", "Novák ml."},
        {"Dvořák", "", "", "Dvořák"},
        {"  \"Jiří   Dvořák\"  ", "", "Jiří", "Dvořák"},
        {"Jiří\xC2\xA0"
         "Dvořák",
         "", "Jiří", "Dvořák"},  // a no-break space
        {"ING. JAN NOVÁK", "ING.", "JAN", "NOVÁK"},
        {"Ing.", "Ing.", "", ""},
        {"", "", "", ""},
        {"Novák,", "", "", "Novák"},
    };
    for (const Case& c : cases) {
        const PersonName n = split_person_name(c.whole);
        EXPECT_EQ(n.titul, c.titul) << c.whole;
        EXPECT_EQ(n.jmeno, c.jmeno) << c.whole;
        EXPECT_EQ(n.prijmeni, c.prijmeni) << c.whole;
    }
}

TEST(PersonName, InitialsAreNoTitles) {
    const PersonName n = split_person_name("J. R. Tolkien");
    EXPECT_EQ(n.titul, "");
    EXPECT_EQ(n.jmeno, "J. R.");
    EXPECT_EQ(n.prijmeni, "Tolkien");
}

}  // namespace
