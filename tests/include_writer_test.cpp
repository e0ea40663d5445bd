// SPDX-License-Identifier: MIT
#include "logtable/include_writer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;
using testsupport::params_of;

// The lines of the text, split at CR LF.
std::vector<std::string> lines_of(const std::string& text) {
    // Splitting "a\r\nb" takes "a" at 0, moves start to 3 and leaves "b" for the final push. An
    // empty text gives one empty line, so the result is never empty.
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // Pushed even when empty: a text ending in CR LF yields an extra "" here, which makes the line
    // count in the Layout test fail.
    lines.push_back(text.substr(start));
    return lines;
}

// A "%6d" field: six characters, spaces only to the left of an optional
// minus sign and at least one digit.
bool is_padded_value(const std::string& field) {
    // For an empty or all-space field this is npos, so it must be ruled out before field[i] is
    // read.
    std::size_t i = field.find_first_not_of(' ');
    if (field.size() != 6 || i == std::string::npos) {
        return false;
    }
    if (field[i] == '-') {
        ++i;
    }
    // The bound check rejects a lone minus: i then equals the size, and the digit search alone
    // would find nothing wrong.
    return i < field.size() && field.find_first_not_of("0123456789", i) == std::string::npos;
}

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

TEST(IncludeText, MatchesTheReferenceFileByteForByte) {
    // Written by the independent model in tests/reference for 2048 65535.
    const std::string expected = testsupport::read_file(LOGTABLE_FIXTURE_DIR "/logarithm_2048_65535.txt");
    EXPECT_EQ(logtable::include_file_text(params_of(2048, 65535)), expected);
}

struct LayoutCase {
    const char* name;
    TableParams params;
    // Integer division: 1535 / 256 gives 5.
    int last_index2;       // dbmax / 256
    // Table 2 runs from x = 5 to one past last_index2: for 255 that is 5 to 256, or 252 entries.
    int entries2;          // dbmax / 256 - 3
    // The upper figure is taken at dbmax, not at the last entry: with 65535 and 1280 both ends
    // read -34.19, though the second entry lies higher.
    const char* range2;    // range comment of table 2, 20 * log10 figures
};

std::string case_name(const testing::TestParamInfo<LayoutCase>& c) { return c.param.name; }

class Layout : public testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, FollowsTheFixedLineStructure) {
    const LayoutCase& c = GetParam();
    const std::string text = logtable::include_file_text(c.params);
    EXPECT_TRUE(testsupport::only_crlf_line_ends(text));
    const std::vector<std::string> lines = lines_of(text);
    const std::string db0 = std::to_string(c.params.db0);

    // In file order. The closing "" is the empty line before table 0, so the table loop expects a
    // separator only from the second table on.
    const std::vector<std::string> symbols = {
        "\t.equ\tlog10rm=" + db0 + "\t;x value for y=0dB",
        "\t.equ\tlog10rs0=2\t;table 0 step",
        "\t.equ\tlog10rr0=64\t;table 0 max",
        "\t.equ\tlog10rs1=16\t;table 1 step",
        "\t.equ\tlog10rr1=1280\t;table 1 max",
        "\t.equ\tlog10rr2=" + std::to_string(c.params.dbmax) + "\t;table 2 max",
        ""};
    ASSERT_GT(lines.size(), symbols.size());
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        EXPECT_EQ(lines[i], symbols[i]);
    }

    // Entry counts follow from step and range: table 0 has 64 / 2 + 1 = 33, table 1 has (1280 -
    // 64) / 16 + 1 = 77.
    const struct {
        std::string comment;
        const char* label;
        int entries;
    } tables[] = {
        {"\t;y=20*log10(x/" + db0 + ") [dB] [fx 8.8], for x=0...32 [fx 15.1]", "TLog10p1:", 33},
        {"\t;y=20*log10(x/" + db0 + ") [dB] [fx 8.8], for x=4...80 [fx 12.4]", "TLog10p2:", 77},
        {"\t;y=20*log10(x/" + db0 + ") [dB] [fx 8.8], for x=5..." + std::to_string(c.last_index2) +
             " [fx 8.8]",
         "TLog10p3:", c.entries2},
    };
    // Cursor over the lines, advanced by each check. The at() calls throw on a text that is too
    // short, which fails the test instead of reading past the end.
    std::size_t at = symbols.size();
    for (int t = 0; t < 3; ++t) {
        SCOPED_TRACE(tables[t].label);
        if (t != 0) {
            ASSERT_EQ(lines.at(at++), "") << "one empty line between tables";
        }
        EXPECT_EQ(lines.at(at++), tables[t].comment);
        EXPECT_TRUE(starts_with(lines.at(at++), "\t;y range: "));
        int seen = 0;
        // Eight values per directive, rounded up: 33 entries take 5 directives, the last holding
        // one value.
        const int directives = (tables[t].entries + 7) / 8;
        for (int d = 0; d < directives; ++d) {
            const std::string& line = lines.at(at++);
            const std::string lead = d == 0 ? std::string(tables[t].label) + "\t.dw\t" : "\t.dw\t";
            // Must stop the test on a mismatch, since the text after the lead is cut out next.
            ASSERT_TRUE(starts_with(line, lead)) << line;
            const std::string body = line.substr(lead.size());
            const int expected_values = std::min(8, tables[t].entries - seen);
            // Six characters and a comma per value, less the final comma: 8 values take 55, one
            // takes 6. The fixed offsets below rely on this length.
            ASSERT_EQ(body.size(), static_cast<std::size_t>(expected_values * 7 - 1)) << line;
            for (int v = 0; v < expected_values; ++v) {
                const std::string field = body.substr(static_cast<std::size_t>(v * 7), 6);
                EXPECT_TRUE(is_padded_value(field)) << '"' << field << '"';
                if (v + 1 < expected_values) {
                    EXPECT_EQ(body[static_cast<std::size_t>(v * 7 + 6)], ',');
                }
            }
            seen += expected_values;
        }
        EXPECT_EQ(seen, tables[t].entries);
    }
    EXPECT_EQ(at, lines.size()) << "nothing follows table 2";
    EXPECT_NE(text.back(), '\n') << "the last directive is unterminated";
    // The loop checks only the prefix of the range comments; this pins table 2's figures and their
    // place directly above its label.
    EXPECT_NE(text.find("\t;y range: " + std::string(c.range2) + "\r\nTLog10p3:"), std::string::npos)
        << c.range2;
}

INSTANTIATE_TEST_SUITE_P(Pairs, Layout,
                         testing::Values(
                             // range figures: 20 * log10(1280 / db0) to 20 * log10(dbmax / db0)
                             LayoutCase{"lowest_pair", params_of(1280, 1280), 5, 2, "0.00 to 0.00dB"},
                             LayoutCase{"shortest_table2", params_of(5000, 1535), 5, 2, "-11.84 to -10.26dB"},
                             LayoutCase{"all_negative", params_of(65535, 1280), 5, 2, "-34.19 to -34.19dB"},
                             LayoutCase{"minus_zero_figure", params_of(65535, 65534), 255, 252,
                                        "-34.19 to -0.00dB"},
                             LayoutCase{"highest_dbmax", params_of(1280, 65535), 255, 252, "0.00 to 34.19dB"}),
                         case_name);

TEST(IncludeText, NegativeTablesPadShortValuesAfterTheComma) {
    // db0 = 65535, dbmax = 1280: every entry is negative. Table 2 holds
    // 20 * log10(1280 / 65535) * 256 = -8751.43 and 20 * log10(1536 / 65535) * 256 = -8346.02,
    // and the file ends right after the second.
    const std::string text = logtable::include_file_text(params_of(65535, 1280));
    const std::string tail = "\r\nTLog10p3:\t.dw\t -8751, -8346";
    // Without this, a shorter text would wrap the unsigned subtraction below.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(WriteInclude, WritesTheTextToTheStream) {
    const TableParams params = params_of(5000, 1535);
    const std::string written =
        testsupport::bytes_written([&](std::FILE* stream) { logtable::write_include(stream, params); });
    EXPECT_EQ(written, logtable::include_file_text(params));
}

}  // namespace
