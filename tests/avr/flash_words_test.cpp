// SPDX-License-Identifier: MIT
// The flash that firmware/avr/README.md gives for the avra routines and
// test programs, against what avra counts ("Code : N words") for the
// table of logtable 2048 65535: a routine's words are those of a program
// that holds the table and the routine, less those of the table alone.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "files.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulation.hpp"

namespace {

// A row and a column of one of the README's tables, and the source whose
// words it gives: a program of the lines (includes) given, or a test
// program of tests/avr; with a baseline program whose words come off.
struct Figure {
    const char* name;
    const char* marker;
    const char* row;
    std::size_t column;
    std::string program;   // lines of a program, or empty
    const char* example;   // or a test program of tests/avr
    std::string baseline;  // a program whose words come off, or empty
};

void PrintTo(const Figure& f, std::ostream* out) { *out << f.name; }

const std::string table = "\t.include \"logarithm.txt\"\n";

const Figure figures[] = {
    {"log10lookup", "flash words", "the routine", 1, table + "\t.include \"log10lookup.asm\"\n", nullptr, table},
    {"log10lookup_tiny", "flash words", "the routine", 2, table + "\t.include \"log10lookup_tiny.asm\"\n", nullptr,
     table},
    {"tables", "flash words", "the tables, `dbmax` 65535", 1, table, nullptr, ""},
    {"tables_tiny", "flash words", "the tables, `dbmax` 65535", 2, table, nullptr, ""},
    {"lookup_test", "flash words", "the test program and its tables, `dbmax` 65535", 1, "", "lookup_test.asm", ""},
    {"lookup_test_tiny", "flash words", "the test program and its tables, `dbmax` 65535", 2, "",
     "lookup_test_tiny.asm", ""},
    {"log10text", "log10text cost: avra", "flash", 1, "\t.include \"log10text.asm\"\n", nullptr, ""},
};

long words_of(const std::string& program, const char* example, const testsupport::ScratchDir& dir) {
    std::string source = std::string(AVR_TEST_DIR) + "/" + (example ? example : "");
    if (!example) {
        testsupport::write_file(dir.path() / "program.asm", program);
        source = "program.asm";
    }
    const auto assembled = avrtest::run_avra(source, dir);
    EXPECT_EQ(assembled.exit_status, 0) << avrtest::describe(assembled);
    return avrtest::code_words(assembled.out);
}

std::string figure_name(const testing::TestParamInfo<Figure>& info) { return info.param.name; }

class AvraFlash : public testing::TestWithParam<Figure> {};

TEST_P(AvraFlash, IsTheReadmes) {
    if (!testsupport::on_path("avra")) {
        GTEST_SKIP() << "avra is not installed";
    }
    const Figure& f = GetParam();
    const testsupport::ScratchDir dir;
    ASSERT_NO_FATAL_FAILURE(avrtest::generate(*logtable::make_params(2048, 65535), dir));
    const long words = words_of(f.program, f.example, dir);
    const long baseline = f.baseline.empty() ? 0 : words_of(f.baseline, nullptr, dir);
    ASSERT_GT(words, 0) << "no \"Code : N words\" line from avra";

    const auto cells = avrtest::table_row(avrtest::readme("firmware/avr/README.md"), f.marker, f.row);
    ASSERT_GT(cells.size(), f.column) << "no row \"" << f.row << "\" after <!-- " << f.marker << " -->";
    const std::vector<double> published = avrtest::numbers_in(cells[f.column]);
    ASSERT_FALSE(published.empty()) << cells[f.column];
    EXPECT_EQ(published.front(), words - baseline) << "words, as avra counts them";
}

INSTANTIATE_TEST_SUITE_P(Figures, AvraFlash, testing::ValuesIn(figures), figure_name);

}  // namespace
