// SPDX-License-Identifier: MIT
// logtable-c as a process, beside logtable: for every pair of the pair
// table the two files hold the same symbols and entries; logarithm.h is
// the header writer's text and replaces an earlier one; its faults name
// logarithm.h. Its statuses 1 to 5 run through statuses_test.cpp's table.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "logtable/c_header_writer.hpp"
#include "process.hpp"
#include "table_tests.hpp"
#include "table_text.hpp"

namespace {

namespace fs = std::filesystem;
using logtable::TableParams;
using testsupport::ProcessResult;
using testsupport::ScratchDir;

// Put in logarithm.h before a run: reading it back unchanged shows that the run kept the file, and
// a match with c_header_text that it replaced it.
const std::string kEarlier = "an earlier header\n";

// The program's path becomes argv[0]. Each element of args stays one argument, so " +2048" keeps
// its leading blank. The limit is in bytes; runs that must succeed leave it at -1.
ProcessResult run(const char* program, const fs::path& dir, const std::vector<std::string>& args,
                  long long file_size_limit = -1) {
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    return testsupport::run_process(argv, dir, {}, 60, file_size_limit);
}

std::vector<std::string> pair_args(const TableParams& p) { return {std::to_string(p.db0), std::to_string(p.dbmax)}; }

class BothPrograms : public testing::TestWithParam<TableParams> {};

TEST_P(BothPrograms, WriteTheSameSymbolsAndEntries) {
    const ScratchDir dir;
    // Both runs share one directory: their outputs have different names, so neither replaces the
    // other and both can be read after the loop. A failed run ends the test, since there would be
    // no pair of files to compare.
    for (const char* program : {LOGTABLE_EXE, LOGTABLE_C_EXE}) {
        const ProcessResult r = run(program, dir.path(), pair_args(GetParam()));
        ASSERT_EQ(r.exit_status, 0) << program << ": " << r.out;
        EXPECT_EQ(r.out, "All done ...\n");
    }
    const testsupport::TableText txt =
        testsupport::read_include_text(testsupport::read_file(dir.path() / "logarithm.txt"));
    const testsupport::TableText header =
        testsupport::read_c_header_text(testsupport::read_file(dir.path() / "logarithm.h"));
    // Compared with an empty vector, not tested with empty(), so that a failure prints the
    // leftover entries.
    EXPECT_EQ(header.unread, std::vector<std::string>{});
    // The fixed counts here and for the tables keep the comparisons from passing on nothing: two
    // empty results would also be equal.
    EXPECT_EQ(txt.symbols.size(), 6U);
    EXPECT_EQ(header.symbols, txt.symbols);
    EXPECT_EQ(txt.tables.size(), 3U);
    EXPECT_EQ(header.tables, txt.tables);
}

// One test for each pair, so a failure names its pair and the others still run.
INSTANTIATE_TEST_SUITE_P(Pairs, BothPrograms, testing::ValuesIn(testsupport::table_pairs()), testsupport::pair_name);

TEST(LogtableC, ReplacesAnEarlierHeader) {
    const ScratchDir dir;
    testsupport::write_file(dir.path() / "logarithm.h", kEarlier);
    // A blank and a plus sign, or decimals and a unit, must not change the result: the expected
    // text below is built from plain 2048 and 65535.
    const ProcessResult r = run(LOGTABLE_C_EXE, dir.path(), {" +2048", "65535.0 dB"});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.out, "All done ...\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.h"),
              logtable::c_header_text(testsupport::params_of(2048, 65535)));
    EXPECT_EQ(testsupport::names_starting_with(dir.path(), ".logarithm.h."), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir.path() / "logarithm.txt"));
}

// Status 6, with the lines that name logarithm.h; the earlier file stays.
TEST(LogtableC, FaultsNameTheHeaderAndKeepTheEarlierOne) {
    {
        const ScratchDir dir;
        // Even an empty directory at the name must stop the run and still be there afterwards.
        fs::create_directory(dir.path() / "logarithm.h");
        const ProcessResult r = run(LOGTABLE_C_EXE, dir.path(), {"2048", "65535"});
        EXPECT_EQ(r.exit_status, 6);
        EXPECT_EQ(r.out, "Error - can't create output file \"logarithm.h\"!\n");
        EXPECT_TRUE(fs::is_directory(dir.path() / "logarithm.h"));
    }
    {
        const ScratchDir dir;
        testsupport::write_file(dir.path() / "logarithm.h", kEarlier);
        // At 1,024 bytes the file can be created but not completed, hence "can't write" where the
        // directory case gives "can't create". Writing over the earlier header in place would
        // already have destroyed it by then.
        const ProcessResult r = run(LOGTABLE_C_EXE, dir.path(), {"2048", "65535"}, 1024);  // the header is 4,669 bytes
        EXPECT_EQ(r.exit_status, 6);
        EXPECT_EQ(r.out, "Error - can't write output file \"logarithm.h\"!\n");
        EXPECT_EQ(testsupport::read_file(dir.path() / "logarithm.h"), kEarlier);
        EXPECT_EQ(testsupport::names_starting_with(dir.path(), ".logarithm.h."), std::vector<std::string>{});
    }
}

}  // namespace
