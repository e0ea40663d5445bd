// SPDX-License-Identifier: MIT
// The price of floats: the loop of tests/avr/level_cost.c built with
// avr-gcc for the ATmega328P with each table routine (log10precise,
// log10lookup), with lrintf(20 * log10f(x / db0) * 256), and with none,
// run on simavr. The cycles of a call, the flash each way adds and the
// worst error against the exact level, over every x from 1 to 65535, must
// be those of the README's table of the three: always for the table
// routines, which are assembler, and for what the compiler builds (the
// float way, the flash each way adds to the loop) with the avr-gcc
// versions the table's head names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "logtable/lookup.hpp"
#include "logtable/precise.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulation.hpp"

namespace {

struct Call {
    int x;
    int level;
    int cycles;
};

struct Build {
    std::vector<Call> calls;
    long flash = 0;       // .text and .data of the program, in bytes
    long stub_bytes = 0;  // the baseline's cost_level
    long routine_bytes = 0;  // the table routine's
    long table_bytes = 0;
};

long hex(const std::string& s) { return std::strtol(s.c_str(), nullptr, 16); }

// avr-size -A: the sizes of the sections that go into flash.
long flash_of(const testsupport::ScratchDir& dir) {
    const auto sized = testsupport::run_process({"avr-size", "-A", "program.elf"}, dir.path());
    std::istringstream in(sized.out);
    long flash = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string section;
        long size = 0;
        if (fields >> section >> size && (section == ".text" || section == ".data")) {
            flash += size;
        }
    }
    return flash;
}

// The baseline is built for its flash alone.
enum class Run { built, simulated };

void run_way(const std::string& way, Build& run, Run how = Run::simulated) {
    const testsupport::ScratchDir dir;
    ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(*logtable::make_params(2048, 65535), dir));
    std::vector<std::string> sources{std::string(AVR_TEST_DIR) + "/level_cost.c"};
    const std::string routine = way == "COST_PRECISE" ? "log10precise" : way == "COST_TABLE" ? "log10lookup" : "";
    if (!routine.empty()) {
        sources.push_back(std::string(AVR_GCC_FIRMWARE_DIR) + "/" + routine + ".S");
    }
    ASSERT_NO_FATAL_FAILURE(avrtest::build_with_avr_gcc("atmega328p", sources, dir, {way}));
    run.flash = flash_of(dir);
    run.stub_bytes = avrtest::symbol_bytes(dir, {"cost_level"});
    run.routine_bytes = routine.empty() ? 0 : avrtest::symbol_bytes(dir, {routine});
    run.table_bytes = avrtest::symbol_bytes(dir, {"TLog10p1", "TLog10p2", "TLog10p3"});

    if (how == Run::built) {
        return;
    }
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate("atmega328p", dir, lines, "program.elf"));
    for (const std::string& line : lines) {
        if (line.size() == 14 && line[4] == ' ' && line[9] == ' ') {
            const long level = hex(line.substr(5, 4));
            run.calls.push_back({static_cast<int>(hex(line.substr(0, 4))),
                                 static_cast<int>(level >= 0x8000 ? level - 0x10000 : level),
                                 static_cast<int>(hex(line.substr(10, 4)))});
        }
    }
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back().rfind("END ", 0), 0U) << lines.back();
    ASSERT_EQ(hex(lines.back().substr(4)), static_cast<long>(run.calls.size())) << lines.back();
    ASSERT_EQ(run.calls.size(), 65535U) << "every x from 1 to 65535";
}

// The row that begins with label in the README's price of floats: its
// three figure cells (log10precise, log10lookup, float).
std::vector<std::vector<double>> readme_row(const std::string& label) {
    const auto cells = avrtest::table_row(avrtest::readme("README.md"), "price of floats", label);
    if (cells.size() < 4) {
        return {};
    }
    return {avrtest::numbers_in(cells[1]), avrtest::numbers_in(cells[2]), avrtest::numbers_in(cells[3])};
}

// The head's cells must name the ways in the order measured.
std::vector<std::string> readme_head() {
    const auto cells = avrtest::table_row(avrtest::readme("README.md"), "price of floats", "");
    return cells.size() < 4 ? std::vector<std::string>{} : std::vector<std::string>(cells.begin() + 1, cells.end());
}

// Whether the head of the README's table ("ATmega328P, avr-gcc 5.4 or
// 14.2") names that version as a word of its own.
bool measured_with(const std::string& compiler) {
    const auto head = avrtest::table_row(avrtest::readme("README.md"), "price of floats", "");
    std::string names = head.empty() ? "" : head.front();
    std::replace(names.begin(), names.end(), ',', ' ');
    std::istringstream words(names);
    for (std::string word; words >> word;) {
        if (word == compiler) {
            return true;
        }
    }
    return false;
}

// The worst |level - 256 * 20 log10(x / db0)| over the calls, in dB, and
// its x.
std::pair<double, int> worst_error(const std::vector<Call>& calls) {
    double worst = 0;
    int at = 0;
    for (const Call& c : calls) {
        const double error = std::fabs(c.level / 256.0 - 20 * std::log10(c.x / 2048.0));
        if (error > worst) {
            worst = error;
            at = c.x;
        }
    }
    return {worst, at};
}

TEST(PriceOfFloats, TheReadmeShowsTheMeasuredFigures) {
    if (!avrtest::avr_gcc_and_simavr_present() || !testsupport::on_path("avr-size") ||
        !testsupport::on_path("avr-nm")) {
        GTEST_SKIP() << "avr-gcc, binutils-avr or simavr is not installed";
    }
    Build base;
    Build precise;
    Build table;
    Build floats;
    ASSERT_NO_FATAL_FAILURE(run_way("COST_NEITHER", base, Run::built));
    ASSERT_NO_FATAL_FAILURE(run_way("COST_PRECISE", precise));
    ASSERT_NO_FATAL_FAILURE(run_way("COST_TABLE", table));
    ASSERT_NO_FATAL_FAILURE(run_way("COST_FLOAT", floats));

    // The table ways give the host's levels: they are the routines.
    const logtable::LookupTables tables = logtable::make_lookup_tables(*logtable::make_params(2048, 65535));
    for (const Call& c : precise.calls) {
        ASSERT_EQ(c.level, logtable::log10precise(tables, static_cast<std::uint16_t>(c.x))) << "x = " << c.x;
    }
    for (const Call& c : table.calls) {
        ASSERT_EQ(c.level, logtable::log10lookup(tables, static_cast<std::uint16_t>(c.x))) << "x = " << c.x;
    }

    const auto head = readme_head();
    ASSERT_EQ(head.size(), 3U) << "the head of the README's price of floats";
    EXPECT_EQ(head[0].rfind("`log10precise`", 0), 0U) << head[0];
    EXPECT_EQ(head[1].rfind("`log10lookup`", 0), 0U) << head[1];
    const auto cycles = readme_row("Cycles a call");
    const auto flash = readme_row("Flash");
    const auto error = readme_row("Worst error");
    ASSERT_EQ(cycles.size(), 3U) << "no row \"Cycles a call\" in the README's price of floats";
    ASSERT_EQ(flash.size(), 3U) << "no row \"Flash\"";
    ASSERT_EQ(error.size(), 3U) << "no row \"Worst error\"";

    const auto by_cycles = [](const Call& a, const Call& b) { return a.cycles < b.cycles; };
    // The table routines' cells, with the decimals of their worst errors.
    const struct {
        const Build& run;
        double error_tolerance;
    } routines[] = {{precise, 0.0005}, {table, 0.005}};
    for (std::size_t i = 0; i < 2; ++i) {
        const Build& run = routines[i].run;
        const auto [fewest, most] = std::minmax_element(run.calls.begin(), run.calls.end(), by_cycles);
        EXPECT_EQ(cycles[i], (std::vector<double>{double(fewest->cycles), double(most->cycles)})) << head[i];
        const auto [worst, at] = worst_error(run.calls);
        ASSERT_EQ(error[i].size(), 2U) << head[i];
        EXPECT_NEAR(error[i][0], worst, routines[i].error_tolerance) << head[i] << ", at x = " << at;
        EXPECT_EQ(error[i][1], at) << head[i];
    }

    // What each way adds to a program with no level function at all.
    const long without = base.flash - base.stub_bytes;
    const auto [float_fewest, float_most] = std::minmax_element(floats.calls.begin(), floats.calls.end(), by_cycles);
    const auto [float_error, float_at] = worst_error(floats.calls);
    const std::string compiler = avrtest::avr_gcc_version();
    if (!measured_with(compiler)) {
        std::printf("avr-gcc %s, which the README's price of floats does not name: the float way %d to %d "
                    "cycles, %ld bytes, worst error %.4f dB; log10precise %ld bytes, log10lookup %ld bytes\n",
                    compiler.c_str(), float_fewest->cycles, float_most->cycles, floats.flash - without, float_error,
                    precise.flash - without, table.flash - without);
        return;
    }
    EXPECT_EQ(cycles[2], (std::vector<double>{double(float_fewest->cycles), double(float_most->cycles)}));
    for (std::size_t i = 0; i < 2; ++i) {
        const Build& run = routines[i].run;
        EXPECT_EQ(flash[i], (std::vector<double>{double(run.flash - without), double(run.routine_bytes),
                                                 double(run.table_bytes)}))
            << head[i];
    }
    EXPECT_EQ(flash[2], std::vector<double>{double(floats.flash - without)});
    ASSERT_EQ(error[2].size(), 1U);
    EXPECT_NEAR(error[2][0], float_error, 0.0005) << "at x = " << float_at;
}

}  // namespace
