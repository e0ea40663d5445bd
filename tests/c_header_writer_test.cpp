// SPDX-License-Identifier: MIT
#include "logtable/c_header_writer.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "files.hpp"
#include "logtable/include_writer.hpp"
#include "table_tests.hpp"
#include "table_text.hpp"

namespace {

using logtable::TableParams;

class CHeaderText : public testing::TestWithParam<TableParams> {};

// Both files read back: the same six symbols with the same values, the
// same three tables entry by entry, and nothing in either that is neither.
TEST_P(CHeaderText, HoldsTheSymbolsAndEntriesOfTheIncludeFile) {
    const TableParams params = GetParam();
    const testsupport::TableText header = testsupport::read_c_header_text(logtable::c_header_text(params));
    const testsupport::TableText include = testsupport::read_include_text(logtable::include_file_text(params));

    EXPECT_EQ(header.unread, std::vector<std::string>{});
    EXPECT_EQ(include.unread, std::vector<std::string>{});
    EXPECT_EQ(include.symbols.size(), 6U);
    EXPECT_EQ(include.symbols.at("log10rm"), params.db0);
    EXPECT_EQ(include.symbols.at("log10rr2"), params.dbmax);
    EXPECT_EQ(header.symbols, include.symbols);

    ASSERT_EQ(include.tables.size(), 3U);
    EXPECT_EQ(include.tables.at("TLog10p3").size(), static_cast<std::size_t>(params.dbmax / 256 - 3));
    EXPECT_EQ(header.tables, include.tables);
    EXPECT_EQ(header.array_tables, include.tables);

    // The sizes that C code (sizeof) and the linker see are the entries'.
    ASSERT_EQ(header.declared_entries.size(), 3U);
    ASSERT_EQ(header.declared_bytes.size(), 3U);
    for (const auto& [label, entries] : header.tables) {
        EXPECT_EQ(header.declared_entries.at(label), static_cast<long>(entries.size())) << label;
        EXPECT_EQ(header.declared_bytes.at(label), 2 * static_cast<long>(entries.size())) << label;
        EXPECT_EQ(header.array_entries.at(label), static_cast<long>(entries.size())) << label;
    }
}

// A C header: LF line ends only, the last line ended, one include guard
// around everything but the first comment, which names the program and
// the pair.
TEST_P(CHeaderText, IsAGuardedHeaderWithLfLineEnds) {
    const TableParams params = GetParam();
    const std::string text = logtable::c_header_text(params);
    EXPECT_EQ(text.find('\r'), std::string::npos);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');

    const std::string program_line =
        "/* logarithm.h, written by logtable-c " + std::to_string(params.db0) + " " + std::to_string(params.dbmax);
    EXPECT_EQ(text.rfind(program_line, 0), 0U) << text.substr(0, 80);
    const std::size_t comment_end = text.find("*/\n");
    EXPECT_EQ(text.find("#ifndef LOGARITHM_H\n#define LOGARITHM_H\n"), comment_end + 3);
    const std::string guard_end = "\n#endif /* LOGARITHM_H */\n";
    EXPECT_EQ(text.rfind(guard_end), text.size() - guard_end.size());
}

INSTANTIATE_TEST_SUITE_P(Pairs, CHeaderText, testing::ValuesIn(testsupport::table_pairs()), testsupport::pair_name);

// The symbols as C reads them, each with the comment of its .equ line in
// the include file, the words spaced out.
TEST(CHeaderSymbols, AreDefinedWithTheirComments) {
    const std::string text = logtable::c_header_text(testsupport::params_of(2048, 30000));
    const std::string symbols = "#define log10rm 2048 /* x value for y = 0 dB */\n"
                                "#define log10rs0 2 /* table 0 step */\n"
                                "#define log10rr0 64 /* table 0 max */\n"
                                "#define log10rs1 16 /* table 1 step */\n"
                                "#define log10rr1 1280 /* table 1 max */\n"
                                "#define log10rr2 30000 /* table 2 max */\n";
    EXPECT_NE(text.find("#define LOGARITHM_H\n\n" + symbols + "\n#if defined(__ASSEMBLER__) && defined(__AVR__)\n"), std::string::npos)
        << text.substr(0, 1200);
}

TEST(WriteCHeader, WritesTheTextToTheStream) {
    const TableParams params = testsupport::params_of(2048, 65535);
    const std::string written =
        testsupport::bytes_written([&](std::FILE* stream) { logtable::write_c_header(stream, params); });
    EXPECT_EQ(written, logtable::c_header_text(params));
}

}  // namespace
