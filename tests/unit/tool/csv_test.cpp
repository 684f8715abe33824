// CSV written and read (RFC 4180).
#include "formats/csv/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Read {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::size_t> lines;
    std::string error;
    std::size_t error_line = 0;
};

Read read_csv(const std::string& text, std::size_t piece) {
    Read r;
    CsvReader reader([&](CsvReader::Row& row) {
        r.rows.push_back(row.fields);
        r.lines.push_back(row.line);
        return true;
    });
    bool ok = true;
    for (std::size_t i = 0; ok && i < text.size(); i += piece) {
        ok = reader.feed(std::string_view(text).substr(i, piece));
    }
    if (ok) {
        reader.finish();
    }
    r.error = reader.error();
    r.error_line = reader.error_line();
    return r;
}

using Rows = std::vector<std::vector<std::string>>;

TEST(Csv, Reading) {
    struct Case {
        const char* what;
        std::string text;
        Rows rows;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"plain, CRLF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}, ""},
        {"LF, no line break at the end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}, ""},
        {"quoted, with a doubled quote, a comma and a line break",
         "\"a \"\"b\"\", c\r\nd\",e\r\n",
         {{"a \"b\", c\r\nd", "e"}},
         ""},
        {"empty fields", ",,\r\n", {{"", "", ""}}, ""},
        {"a quote inside an unquoted field stays", "a\"b,c\r\n", {{"a\"b", "c"}}, ""},
        {"an open quote", "a,\"b\r\nc\r\n", {}, "pole v uvozovkách nemá konec"},
        {"text after a closing quote", "\"a\"b,c\r\n", {}, "za uzavírací uvozovkou"},
        {"binary", std::string("a,\0b\r\n", 6), {}, "binární data"},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {c.text.size() + 1, std::size_t{1}, std::size_t{3}}) {
            const Read r = read_csv(c.text, piece);
            EXPECT_EQ(r.error.substr(0, c.error.size()), c.error) << c.what;
            if (c.error.empty()) {
                EXPECT_EQ(r.rows, c.rows) << c.what << " in pieces of " << piece;
            }
        }
    }
}

TEST(Csv, LinesOfRowsAndErrors) {
    const Read r = read_csv("a\r\n\"b\r\nc\"\r\nd\r\n\"e", 5);
    EXPECT_EQ(r.lines, (std::vector<std::size_t>{1, 2, 4}));
    EXPECT_EQ(r.error_line, 5u);
}

TEST(Csv, WrittenFieldsComeBack) {
    const std::vector<std::string> texts = {"",         "plain",  "a,b",          "say \"hi\"",
                                            " lead",    "trail ", "two\r\nlines", "lf\nonly",
                                            "Žluťoučký"};
    std::string out;
    std::vector<std::string_view> row(texts.begin(), texts.end());
    append_csv_row(out, row);
    append_csv_row(out, row);
    EXPECT_EQ(out.substr(0, 30), ",plain,\"a,b\",\"say \"\"hi\"\"\",\" le");
    const Read r = read_csv(out, 4);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.rows, (Rows{texts, texts}));
}

}  // namespace
