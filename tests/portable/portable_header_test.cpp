// SPDX-License-Identifier: MIT
// logarithm.h under a compiler that is not avr-gcc, here the host's: one C
// file defines the tables (LOGARITHM_TABLES), a reader in C or in C++ links
// against them and prints every entry through LOG10TABLE_READ, and the
// entries are those of the independent fixtures of logarithm.txt, with the
// sizes that C sees. Built under the project's warnings, with no warning.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files.hpp"
#include "logtable/c_header_writer.hpp"
#include "portable_build.hpp"
#include "process.hpp"
#include "table_tests.hpp"
#include "table_text.hpp"

namespace {

using testsupport::run_process;

// Prints "LABEL COUNT" and the entries of each table, one line a table.
const char* const reader_source =
    "#include \"logarithm.h\"\n"
    "#include \"logarithm.h\"\n"
    "#include <stdio.h>\n"
    "static void print(const char *label, const int16_t *table, unsigned long count)\n"
    "{\n"
    "    unsigned long i;\n"
    "    printf(\"%s %lu\", label, count);\n"
    "    for (i = 0; i < count; ++i) {\n"
    "        printf(\" %d\", (int)LOG10TABLE_READ(table, i));\n"
    "    }\n"
    "    printf(\"\\n\");\n"
    "}\n"
    "int main(void)\n"
    "{\n"
    "    print(\"TLog10p1\", TLog10p1, sizeof TLog10p1 / sizeof TLog10p1[0]);\n"
    "    print(\"TLog10p2\", TLog10p2, sizeof TLog10p2 / sizeof TLog10p2[0]);\n"
    "    print(\"TLog10p3\", TLog10p3, sizeof TLog10p3 / sizeof TLog10p3[0]);\n"
    "    return log10rr1 == 1280 ? 0 : 1;\n"
    "}\n";

// Turns the reader's output back into tables by label, one line at a time: "T 3 5 6 7" gives T the
// entries 5, 6, 7. The count 3 is not returned, only checked here against the number of entries
// read; a mismatch is recorded and parsing goes on.
std::map<std::string, std::vector<long>> read_printed(const std::string& out) {
    std::map<std::string, std::vector<long>> tables;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string label;
        unsigned long count = 0;
        fields >> label >> count;
        // Creates the label's entry even when no numbers follow, so an empty table still shows up
        // in the map.
        std::vector<long>& entries = tables[label];
        // Stops at the first failed extraction, normally the end of the line. The stream belongs
        // to this line alone, so its failed state does not reach the next.
        for (long v = 0; fields >> v;) {
            entries.push_back(v);
        }
        EXPECT_EQ(entries.size(), count) << label << ": sizeof against the entries";
    }
    return tables;
}

// One build and run. The fixture must be the one for the same db0 and dbmax, since the header is
// generated from that pair.
struct Case {
    const char* name;
    const char* reader_file;  // its suffix picks the language
    int db0;
    int dbmax;
    const char* fixture;
};

// GoogleTest finds this by argument-dependent lookup and shows the case's name rather than the
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case cases[] = {
    {"c_2048_65535", "reader.c", 2048, 65535, "logarithm_2048_65535.txt"},
    {"cxx_2048_65535", "reader.cpp", 2048, 65535, "logarithm_2048_65535.txt"},
    {"c_65535_1280", "reader.c", 65535, 1280, "logarithm_65535_1280.txt"},
    {"cxx_65535_1280", "reader.cpp", 65535, 1280, "logarithm_65535_1280.txt"},
};

class PortableTables : public testing::TestWithParam<Case> {};

TEST_P(PortableTables, HoldTheEntriesOfTheFixture) {
    const Case& c = GetParam();
    if (!portable::host_c_compiler_present()) {
        GTEST_SKIP() << "no host C compiler (" << LOGTABLE_HOST_CC << ")";
    }
    const testsupport::ScratchDir dir;
    testsupport::write_file(dir.path() / "logarithm.h",
                            logtable::c_header_text(testsupport::params_of(c.db0, c.dbmax)));
    // Only this file defines the macro; the reader includes the header without it and takes the
    // tables from tables.o at link time.
    testsupport::write_file(dir.path() / "tables.c", "#define LOGARITHM_TABLES\n#include \"logarithm.h\"\n");
    testsupport::write_file(dir.path() / c.reader_file, reader_source);

    const auto tables = run_process(portable::host_c({"-c", "-o", "tables.o", "tables.c"}), dir.path());
    ASSERT_EQ(tables.exit_status, 0) << tables.out << tables.err;
    // A compiler that only warns still exits with 0, so the empty output is what proves there was
    // no warning.
    EXPECT_EQ(tables.out + tables.err, "");
    const bool cxx = std::string(c.reader_file).find(".cpp") != std::string::npos;
    const std::vector<std::string> link = {"-o", "reader", c.reader_file, "tables.o"};
    // tables.o is compiled as C in both cases, so the C++ reader links only if the header gives
    // the tables C linkage.
    const auto reader = run_process(cxx ? portable::host_cxx(link) : portable::host_c(link), dir.path());
    ASSERT_EQ(reader.exit_status, 0) << reader.out << reader.err;
    EXPECT_EQ(reader.out + reader.err, "");

    const auto run = run_process({(dir.path() / "reader").string()}, dir.path());
    // Also checks log10rr1: the reader's main returns 1 unless it is 1280.
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const testsupport::TableText fixture = testsupport::read_include_text(
        testsupport::read_file(std::string(LOGTABLE_FIXTURE_DIR) + "/" + c.fixture));
    ASSERT_EQ(fixture.tables.size(), 3U);
    // Compares whole maps, so a missing or extra table, or an entry out of order, fails too.
    EXPECT_EQ(read_printed(run.out), fixture.tables);
}

// Test names may hold only letters, digits and underscores, and must be unique within the suite.
std::string case_name(const testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Readers, PortableTables, testing::ValuesIn(cases), case_name);

}  // namespace
