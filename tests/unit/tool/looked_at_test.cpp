// Files named in messages where the tool looked for them: under -C DIR, a relative name is
// shown as DIR/name, the path that finds it from where the command was typed.
#include "adresar-tool/text/looked_at.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LookedAt, UnderAFolderARelativeNameIsShownInIt) {
    struct Case {
        const char* folder;  // of -C; empty: none
        const char* path;
        const char* shown;
    };
    const Case cases[] = {
        {"", "google-new.csv", "google-new.csv"},
        {"", "adresar.dat", "adresar.dat"},
        {"kniha", "google-new.csv", "kniha/google-new.csv"},
        {"kniha/", "adresar.dat", "kniha/adresar.dat"},
        {"../kniha", "sub/../x.vcf", "../kniha/sub/../x.vcf"},
        {"/home/jan/kniha", "adresar.sync-0123456789abcdef",
         "/home/jan/kniha/adresar.sync-0123456789abcdef"},
        {"kniha", "/tmp/karty", "/tmp/karty"},  // absolute: where it is anyway
        {"kniha", ".", "kniha"},
    };
    for (const Case& c : cases) {
        name_files_from(c.folder);
        EXPECT_EQ(looked_at(c.path), c.shown) << c.folder << " " << c.path;
    }
    name_files_from("");
}

}  // namespace
