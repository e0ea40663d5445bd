// SPDX-License-Identifier: MIT
// The lookup routines on simulated parts, built by both toolchains: avra
// assembles a test program around logarithm.txt and firmware/avr, avr-gcc
// builds one from logarithm.h and firmware/avr-gcc; simavr runs it. Every
// level it sends over the USART is compared with the host-side lookup,
// whose tables come from the generator's entry values, not from either
// file; and every call's cycles with the figures that the README publishes,
// the same for both toolchains (the same instructions). The multiplier
// form runs on an ATmega328P, the shift-and-add one on an ATtiny4313, for
// which avra refuses mul and mulsu.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "logtable/lookup.hpp"
#include "logtable/power.hpp"
#include "logtable/precise.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "register_promise.hpp"
#include "simulation.hpp"
#include "table_of_x.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;

// The cycles of a call, counted from the instruction timings, rcall and
// ret included: the choice of the way, the same code on both parts, and
// the way itself, which differs where it multiplies (by mul, or one bit of
// t at a time, 7 cycles a bit). The halfway ways (see Way) multiply by
// no bit: 22 cycles on an entry (x even), 28 halfway, on both parts.
struct PreciseCosts {
    std::array<int, 11> way;  // from the end of the choice, by Way up to table2
};

const PreciseCosts precise_mul{{11, 22, 20, 21, 32, 32, 33, 34, 34, 32, 30}};
const PreciseCosts precise_shift_add{{11, 22, 20, 21, 51, 60, 67, 73, 83, 88, 93}};

int halfway_cycles(int x) { return x % 2 == 0 ? 22 : 28; }

// A part and the routine's cost on it per table (rcall and ret included):
// the fewest cycles, counted from the instruction timings, and one more
// for each one bit in the fraction t (the low 1, 4 or 8 bits of x less the
// table's first x) where the multiply loops.
struct Chip {
    const char* name;
    const char* core;  // simavr -m, avr-gcc -mmcu
    std::array<int, 3> fewest_cycles;
    int cycles_per_one_bit;
    std::array<int, 3> worst_cycles;  // as published, at t with all bits set
    // The forms of the routines for avra; avr-gcc's .S picks the same form
    // for the part and runs its instructions, so it keeps the same promise.
    const char* lookup_routine;
    const char* power_routine;
    const char* precise_routine;
    const PreciseCosts* precise;  // log10precise's ways
};

const Chip atmega328p{"ATmega328P",      "atmega328p",      {55, 67, 58},        0, {55, 67, 58},
                      "log10lookup.asm", "log10power.asm", "log10precise.asm", &precise_mul};
const Chip attiny4313{"ATtiny4313",           "attiny4313",          {53, 89, 114},
                      1,                      {54, 93, 122},         "log10lookup_tiny.asm",
                      "log10power_tiny.asm", "log10precise_tiny.asm", &precise_shift_add};

// How a test program is built: by avra from tests/avr and firmware/avr
// (the program names the part and the form of the routine), or by avr-gcc
// from tests/avr and firmware/avr-gcc (the part picks the form).
enum class Toolchain { avra, avr_gcc };

struct Target {
    Toolchain toolchain;
    Chip chip;
    const char* avra_program;  // in tests/avr
};

const Target targets[] = {
    {Toolchain::avra, atmega328p, "lookup_test.asm"},
    {Toolchain::avra, attiny4313, "lookup_test_tiny.asm"},
    {Toolchain::avr_gcc, atmega328p, nullptr},
    {Toolchain::avr_gcc, attiny4313, nullptr},
};

std::string target_name(const Target& target) {
    return std::string(target.toolchain == Toolchain::avra ? "avra_" : "avrgcc_") + target.chip.name;
}

void PrintTo(const Target& target, std::ostream* out) { *out << target_name(target); }

bool tools_present(const Target& target) {
    return target.toolchain == Toolchain::avra ? avrtest::avra_and_simavr_present()
                                               : avrtest::avr_gcc_and_simavr_present();
}

std::string skip_message(const Target& target) {
    return target.toolchain == Toolchain::avra ? "avra or simavr is not installed"
                                               : "avr-gcc or simavr is not installed";
}

struct Sample {
    int x;
    int level;
    int cycles;
};

struct Received {
    std::vector<Sample> samples;
    int announced = -1;  // the count on the "END" line, -1 when it is missing
    int kept = -1;       // the calls that kept their promise, on the "KEPT" line
    long changed = -1;   // the kept registers that some call changed, bit k for rk
};

// The value of the upper-case hex digits line[pos, pos + digits), or -1.
int hex_field(const std::string& line, std::size_t pos, std::size_t digits) {
    if (pos + digits > line.size()) {
        return -1;
    }
    int value = 0;
    for (std::size_t i = pos; i < pos + digits; ++i) {
        const char c = line[i];
        if (c >= '0' && c <= '9') {
            value = value * 16 + (c - '0');
        } else if (c >= 'A' && c <= 'F') {
            value = value * 16 + (c - 'A' + 10);
        } else {
            return -1;
        }
    }
    return value;
}

// "XXXX YYYY CC" gives a sample, "END NNNNNN" the count, "KEPT NNNNNN
// MMMMMMMM" the calls that kept the registers and stack they must, and the
// registers that some call changed.
Received parse_uart(const std::vector<std::string>& lines) {
    Received received;
    for (const std::string& line : lines) {
        if (line.size() == 12 && line[4] == ' ' && line[9] == ' ') {
            const int x = hex_field(line, 0, 4);
            const int level = hex_field(line, 5, 4);
            const int cycles = hex_field(line, 10, 2);
            if (x >= 0 && level >= 0 && cycles >= 0) {
                received.samples.push_back({x, level >= 0x8000 ? level - 0x10000 : level, cycles});
            }
        } else if (line.size() == 10 && line.compare(0, 4, "END ") == 0) {
            received.announced = hex_field(line, 4, 6);
        } else if (line.size() == 20 && line.compare(0, 5, "KEPT ") == 0 && line[11] == ' ') {
            received.kept = hex_field(line, 5, 6);
            const int high = hex_field(line, 12, 4);
            const int low = hex_field(line, 16, 4);
            received.changed = high < 0 || low < 0 ? -1 : static_cast<long>(high) << 16 | low;
        }
    }
    return received;
}

// The test program of one routine for a target: avra's, in tests/avr,
// or the sources that avr-gcc builds; and the routine's file in
// firmware/avr, whose register table the program holds each call to.
struct Program {
    const char* avra_program;
    std::vector<std::string> avr_gcc_sources;
    const char* routine;
};

Program lookup_program(const Target& target) {
    const std::string tests = AVR_TEST_DIR;
    return {target.avra_program,
            {tests + "/lookup_test.c", tests + "/guarded_call.S", std::string(AVR_GCC_FIRMWARE_DIR) + "/log10lookup.S"},
            target.chip.lookup_routine};
}

// Generates the table, builds the program for the target (both toolchains
// refuse a program that overruns the part's flash) holding each call to
// the routine's register promise, runs it and gives the lines it sent.
void build_and_simulate(const Target& target, const TableParams& params, const Program& program,
                        std::vector<std::string> defines, std::vector<std::string>& lines) {
    const avrtest::RegisterPromise promise = avrtest::promise_of(program.routine);
    for (const std::string& define : avrtest::promise_defines(promise)) {
        defines.push_back(define);
    }
    const testsupport::ScratchDir dir;
    std::string built = "program.hex";
    if (target.toolchain == Toolchain::avra) {
        ASSERT_NO_FATAL_FAILURE(avrtest::generate(params, dir));
        ASSERT_NO_FATAL_FAILURE(
            avrtest::assemble(std::string(AVR_TEST_DIR) + "/" + program.avra_program, dir, defines));
    } else {
        ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(params, dir));
        ASSERT_NO_FATAL_FAILURE(avrtest::build_with_avr_gcc(target.chip.core, program.avr_gcc_sources, dir, defines));
        built = "program.elf";
    }
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate(target.chip.core, dir, lines, built));
}

// Every call kept the registers that the README says the routine keeps,
// gave r1 back zero where it says so, and pushed nothing.
void expect_promise_kept(int kept, long changed, int calls) {
    EXPECT_EQ(changed, 0) << "registers that the routine must keep and changed: "
                          << (changed < 0 ? "no KEPT line" : avrtest::register_list(static_cast<std::uint32_t>(changed)));
    EXPECT_EQ(kept, calls) << "calls that changed a register they must keep or wrote below their return address";
}

// Runs the lookup's test program and reads what it sent.
void run_on_target(const Target& target, const TableParams& params, Received& received, bool every_x = false) {
    std::vector<std::string> defines;
    if (every_x) {
        defines.emplace_back("LT_EVERY_X");
    }
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(build_and_simulate(target, params, lookup_program(target), defines, lines));
    received = parse_uart(lines);
    ASSERT_EQ(received.announced, static_cast<int>(received.samples.size())) << lines.size() << " lines";
    ASSERT_GT(received.samples.size(), 300U) << lines.size() << " lines";
    expect_promise_kept(received.kept, received.changed, received.announced);
}

// Compares every level received with the host-side lookup; reports the first ten
// that differ.
void expect_host_levels(const TableParams& params, const Received& received) {
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    int wrong = 0;
    for (const Sample& s : received.samples) {
        const int expected = logtable::log10lookup(tables, static_cast<std::uint16_t>(s.x));
        if (s.level != expected && ++wrong <= 10) {
            ADD_FAILURE() << "x=" << s.x << ": routine " << s.level << ", host " << expected;
        }
    }
    EXPECT_EQ(wrong, 0) << "levels that differ from the host-side lookup";
}

using Case = std::tuple<Target, TableParams>;

std::string case_name(const testing::TestParamInfo<Case>& info) {
    return target_name(std::get<0>(info.param)) + "_" + testsupport::pair_name({std::get<1>(info.param), info.index});
}

class SimulatedLookup : public testing::TestWithParam<Case> {};

// Every call's cycles against the chip's figures; reports the first ten
// that differ, and the most a table took where a call had all fraction
// bits set.
void expect_published_cycles(const Chip& chip, const TableParams& params, const Received& received) {
    std::array<int, 3> most{};
    std::array<bool, 3> full_fraction_tried{};
    int wrong = 0;
    for (const Sample& s : received.samples) {
        const int x = std::min(s.x, params.dbmax);
        const avrtest::Segment seg = avrtest::segment_of(x);
        const auto table = static_cast<std::size_t>(seg.table);
        const int all_bits = (1 << seg.fraction_bits) - 1;
        const int t = (x - seg.first_x) & all_bits;
        const auto ones = static_cast<int>(std::bitset<8>(static_cast<unsigned>(t)).count());
        const int expected = chip.fewest_cycles[table] + chip.cycles_per_one_bit * ones;
        if (s.cycles != expected && ++wrong <= 10) {
            ADD_FAILURE() << "x=" << s.x << " (table " << table << ", t=" << t << "): " << s.cycles
                          << " cycles, expected " << expected;
        }
        most[table] = std::max(most[table], s.cycles);
        full_fraction_tried[table] = full_fraction_tried[table] || t == all_bits;
    }
    EXPECT_EQ(wrong, 0) << "calls whose cycles differ from the published figures";
    for (std::size_t table = 0; table < most.size(); ++table) {
        // With dbmax 1280, table 2 holds x = 1280 only: no full fraction.
        if (full_fraction_tried[table]) {
            EXPECT_EQ(most[table], chip.worst_cycles[table]) << "table " << table;
        }
    }
}

// The figures above are firmware/avr/README.md's table of cycles: for the
// ATmega328P the cycles of every x of a table, for the ATtiny4313 the
// worst case and, in brackets, the fewest and the worst.
TEST(LookupCycles, AreTheReadmes) {
    const std::string readme = avrtest::readme("firmware/avr/README.md");
    for (std::size_t table = 0; table < 3; ++table) {
        const auto cells = avrtest::table_row(readme, "lookup cycles", std::to_string(table));
        ASSERT_EQ(cells.size(), 4U) << "no row for table " << table << " in firmware/avr/README.md";
        EXPECT_EQ(avrtest::numbers_in(cells[2]), (std::vector<double>{double(atmega328p.fewest_cycles[table])}))
            << "ATmega328P, table " << table;
        EXPECT_EQ(avrtest::numbers_in(cells[3]),
                  (std::vector<double>{double(attiny4313.worst_cycles[table]),
                                       double(attiny4313.fewest_cycles[table]),
                                       double(attiny4313.worst_cycles[table])}))
            << "ATtiny4313, table " << table;
    }
}

// One simulation a case (the slow part), checked twice: each level against
// the host-side lookup, each call's cycles against the published figures;
// the failure messages say which.
TEST_P(SimulatedLookup, EveryCallGivesTheHostLevelInThePublishedCycles) {
    const auto& [target, params] = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    Received received;
    ASSERT_NO_FATAL_FAILURE(run_on_target(target, params, received));

    std::set<int> seen;
    for (const Sample& s : received.samples) {
        seen.insert(s.x);
    }
    for (int x : {0, 1, 2, 3, 63, 64, 65, 1279, 1280, 1281, params.db0, params.dbmax}) {
        EXPECT_EQ(seen.count(x), 1U) << "x=" << x << " was not tried";
    }
    EXPECT_GT(seen.size(), 300U) << "too few distinct x";

    expect_host_levels(params, received);
    expect_published_cycles(target.chip, params, received);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SimulatedLookup,
                         testing::Combine(testing::ValuesIn(targets),
                                          testing::ValuesIn(testsupport::table_pairs())),
                         case_name);

std::string name_of_target(const testing::TestParamInfo<Target>& info) { return target_name(info.param); }

// Every x from 0 to 0xFFFF on each part with each toolchain, for one pair
// whose dbmax leaves most of the range to the clamp (about 2 s of
// simulation each).
class SimulatedLookupEveryX : public testing::TestWithParam<Target> {};

TEST_P(SimulatedLookupEveryX, EveryLevelMatchesTheHostLookup) {
    if (!tools_present(GetParam())) {
        GTEST_SKIP() << skip_message(GetParam());
    }
    const TableParams params = testsupport::params_of(4321, 30000);
    Received received;
    ASSERT_NO_FATAL_FAILURE(run_on_target(GetParam(), params, received, true));
    expect_host_levels(params, received);

    std::vector<bool> seen(0x10000);
    for (const Sample& s : received.samples) {
        seen[static_cast<std::size_t>(s.x)] = true;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0) << "x values that were not tried";
}

INSTANTIATE_TEST_SUITE_P(Targets, SimulatedLookupEveryX, testing::ValuesIn(targets), name_of_target);

// The ATtiny runs prove the shift-and-add routines only if the assembler
// would have stopped a multiply: the multiplier routines must not assemble
// for that part.
TEST(SimulatedLookupAttiny, TheMultiplierRoutinesDoNotAssemble) {
    if (!testsupport::on_path("avra")) {
        GTEST_SKIP() << "avra is not installed";
    }
    for (const std::string routine : {"log10lookup.asm", "log10power.asm", "log10precise.asm"}) {
        const testsupport::ScratchDir dir;
        ASSERT_NO_FATAL_FAILURE(avrtest::generate(testsupport::params_of(2048, 65535), dir));
        testsupport::write_file(dir.path() / "mul_on_tiny.asm",
                                ".device ATtiny4313\n.cseg\n.org 0\n.include \"logarithm.txt\"\n"
                                ".include \"" + routine + "\"\n");
        const auto assembled = avrtest::run_avra("mul_on_tiny.asm", dir);
        EXPECT_NE(assembled.exit_status, 0) << routine << ": " << avrtest::describe(assembled);
        EXPECT_NE((assembled.out + assembled.err).find("MUL instruction is not supported on ATtiny4313"),
                  std::string::npos)
            << routine << ": " << avrtest::describe(assembled);
    }
}

// log10power: one run a case of a list of p (tests/avr/power_test.c for
// avr-gcc, the avra test program assembled with LT_POWER), each level
// against the host model, each call's cycles against the count for its
// way.
struct PowerSample {
    std::uint32_t p;
    int level;
    int cycles;
};

struct PowerReceived {
    std::vector<PowerSample> samples;
    int announced = -1;
    int kept = -1;
    long changed = -1;
};

// "PPPPPPPP YYYY CC" gives a sample; "END" and "KEPT" as for the lookup.
PowerReceived parse_power_uart(const std::vector<std::string>& lines) {
    PowerReceived received;
    for (const std::string& line : lines) {
        if (line.size() == 16 && line[8] == ' ' && line[13] == ' ') {
            const int high = hex_field(line, 0, 4);
            const int low = hex_field(line, 4, 4);
            const int level = hex_field(line, 9, 4);
            const int cycles = hex_field(line, 14, 2);
            if (high >= 0 && low >= 0 && level >= 0 && cycles >= 0) {
                const auto p = static_cast<std::uint32_t>(high) << 16 | static_cast<std::uint32_t>(low);
                received.samples.push_back({p, level >= 0x8000 ? level - 0x10000 : level, cycles});
            }
        }
    }
    const Received counts = parse_uart(lines);
    received.announced = counts.announced;
    received.kept = counts.kept;
    received.changed = counts.changed;
    return received;
}

Program power_program(const Target& target) {
    const std::string tests = AVR_TEST_DIR;
    return {target.avra_program,
            {tests + "/power_test.c", tests + "/guarded_call.S", std::string(AVR_GCC_FIRMWARE_DIR) + "/log10power.S"},
            target.chip.power_routine};
}

// What firmware/avr/README.md publishes for log10power on a part: the
// cycles of each way (by the byte k that leads p, 0 to 3, and the pair j of
// bits that leads that byte), of p = 0, their range over p >= 1, and the
// flash in words and bytes.
struct PowerFigures {
    std::array<std::array<int, 4>, 4> ways{};
    int zero = -1;
    std::vector<double> range;
    std::vector<double> flash;
};

PowerFigures readme_power_figures(const Chip& chip) {
    const std::string text = avrtest::readme("firmware/avr/README.md");
    const std::string marker = "log10power cycles";
    const std::vector<std::string> head = avrtest::table_row(text, marker, "");
    std::size_t column = 0;
    for (std::size_t c = 1; c < head.size(); ++c) {
        if (head[c].rfind(chip.name, 0) == 0) {
            column = c;
        }
    }
    PowerFigures figures;
    if (column == 0) {
        ADD_FAILURE() << "no column for " << chip.name << " in the log10power table";
        return figures;
    }
    const auto cell = [&](const std::string& label) {
        const std::vector<std::string> row = avrtest::table_row(text, marker, label);
        return row.size() > column ? avrtest::numbers_in(row[column]) : std::vector<double>{};
    };
    for (std::size_t k = 0; k < 4; ++k) {
        const std::vector<double> ways = cell("byte " + std::to_string(k));
        if (ways.size() != 4) {
            ADD_FAILURE() << "byte " << k << ": " << ways.size() << " figures for " << chip.name;
            continue;
        }
        for (std::size_t j = 0; j < 4; ++j) {
            figures.ways[k][j] = static_cast<int>(ways[j]);
        }
    }
    const std::vector<double> zero = cell("p = 0");
    figures.zero = zero.size() == 1 ? static_cast<int>(zero[0]) : -1;
    figures.range = cell("any p from 1");
    figures.flash = cell("flash");
    return figures;
}

// The cycles the README gives for the way that p takes.
int expected_power_cycles(const PowerFigures& figures, std::uint32_t p) {
    if (p == 0) {
        return figures.zero;
    }
    std::size_t k = 3;
    while ((p >> (8 * k)) == 0) {
        --k;
    }
    const std::uint32_t leading_byte = p >> (8 * k);
    std::size_t j = 0;
    while (j < 3 && leading_byte >= (4U << (2 * j))) {
        ++j;
    }
    return figures.ways[k][j];
}

class SimulatedPower : public testing::TestWithParam<Case> {};

TEST_P(SimulatedPower, EveryCallGivesTheHostLevelInTheCountedCycles) {
    const auto& [target, params] = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(build_and_simulate(target, params, power_program(target), {"LT_POWER"}, lines));
    const PowerReceived received = parse_power_uart(lines);
    ASSERT_EQ(received.announced, static_cast<int>(received.samples.size())) << lines.size() << " lines";
    ASSERT_GT(received.samples.size(), 2000U) << lines.size() << " lines";
    expect_promise_kept(received.kept, received.changed, received.announced);

    // Every end of every way: 2^b - 1, 2^b and 2^b + 1 for each bit b.
    std::set<std::uint32_t> seen;
    for (const PowerSample& s : received.samples) {
        seen.insert(s.p);
    }
    for (int b = 0; b < 32; ++b) {
        const std::uint32_t bit = 1U << b;
        for (const std::uint32_t p : {bit - 1, bit, bit + 1}) {
            EXPECT_EQ(seen.count(p), 1U) << "p=" << p << " was not tried";
        }
    }
    EXPECT_EQ(seen.count(0xFFFFFFFFU), 1U) << "p=0xFFFFFFFF was not tried";

    const PowerFigures figures = readme_power_figures(target.chip);
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    int wrong_levels = 0;
    int wrong_cycles = 0;
    int fewest = 1000;
    int most = 0;
    for (const PowerSample& s : received.samples) {
        const int expected = logtable::log10power(tables, s.p);
        if (s.level != expected && ++wrong_levels <= 10) {
            ADD_FAILURE() << "p=" << s.p << ": routine " << s.level << ", host " << expected;
        }
        const int cycles = expected_power_cycles(figures, s.p);
        if (s.cycles != cycles && ++wrong_cycles <= 10) {
            ADD_FAILURE() << "p=" << s.p << ": " << s.cycles << " cycles, the README " << cycles;
        }
        if (s.p != 0) {
            fewest = std::min(fewest, s.cycles);
            most = std::max(most, s.cycles);
        }
    }
    EXPECT_EQ(wrong_levels, 0) << "levels that differ from the host model";
    EXPECT_EQ(wrong_cycles, 0) << "calls whose cycles differ from the README's";
    EXPECT_EQ(figures.range, (std::vector<double>{static_cast<double>(fewest), static_cast<double>(most)}))
        << "the README's range of cycles";
}

INSTANTIATE_TEST_SUITE_P(Pairs, SimulatedPower,
                         testing::Combine(testing::ValuesIn(targets),
                                          testing::ValuesIn(testsupport::table_pairs())),
                         case_name);

// The flash of log10power, against the README: with avra, a program of
// the tables and the routine less the tables' words; with avr-gcc, the
// size of the symbol in the test program.
class PowerFlash : public testing::TestWithParam<Target> {};

TEST_P(PowerFlash, IsTheReadmesFigure) {
    const Target& target = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    const TableParams params = testsupport::params_of(2048, 65535);
    const testsupport::ScratchDir dir;
    long words = -1;
    if (target.toolchain == Toolchain::avra) {
        ASSERT_NO_FATAL_FAILURE(avrtest::generate(params, dir));
        testsupport::write_file(dir.path() / "routine.asm", std::string(".device ") + target.chip.name +
                                                                "\n.cseg\n.org 0\n.include \"logarithm.txt\"\n"
                                                                ".include \"" + target.chip.power_routine + "\"\n");
        const auto assembled = avrtest::run_avra("routine.asm", dir);
        ASSERT_EQ(assembled.exit_status, 0) << avrtest::describe(assembled);
        const long table_words = 33 + 77 + (params.dbmax / 256 - 3);
        words = avrtest::code_words(assembled.out + assembled.err) - table_words;
    } else {
        ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(params, dir));
        ASSERT_NO_FATAL_FAILURE(
            avrtest::build_with_avr_gcc(target.chip.core, power_program(target).avr_gcc_sources, dir, {"LT_POWER"}));
        words = avrtest::symbol_bytes(dir, {"log10power"}) / 2;
    }
    const std::vector<double> words_and_bytes{static_cast<double>(words), static_cast<double>(2 * words)};
    EXPECT_EQ(readme_power_figures(target.chip).flash, words_and_bytes);
}

INSTANTIATE_TEST_SUITE_P(Targets, PowerFlash, testing::ValuesIn(targets), name_of_target);

// log10precise: every x from 0 to 0xFFFF a case (the lookup's test program
// built with LT_PRECISE, by either toolchain), each level against the host
// model, each call's cycles against the count for the way its x takes.
Program precise_program(const Target& target) {
    const std::string tests = AVR_TEST_DIR;
    return {target.avra_program,
            {tests + "/lookup_test.c", tests + "/guarded_call.S", std::string(AVR_GCC_FIRMWARE_DIR) + "/log10precise.S"},
            target.chip.precise_routine};
}

// The ways of log10precise: the octave that x lies in, read on table 1 or
// 2, or the entry that it lands on exactly; and halfway, on an entry or
// between two, x 64..127 on table 1 (at128x) and x below 256 beyond the
// entry at 256x on table 2 at 128x where it reaches 32768 (table2_half).
enum class Way { zero, table0_entry, table1_entry, table2_entry, at64x, at32x, at16x, at8x, at4x, at2x, table2,
                 at128x, table2_half };

// The way for x as the routine's comments give it, and the x that it reads
// (x itself, or the last x before the end of table 2).
Way way_of(int x, int dbmax) {
    const int last = dbmax / 256 + 1;  // the last x whose 256x table 2 holds
    if (x == 0) {
        return Way::zero;
    }
    if (x < 32) {
        return Way::table0_entry;
    }
    if (x < 256 && x <= last) {
        return Way::table2_entry;
    }
    if (x < 256 && dbmax / 256 >= 127) {
        return Way::table2_half;
    }
    const Way octaves[] = {Way::table1_entry, Way::at128x, Way::at64x, Way::at32x, Way::at16x,
                           Way::at8x,         Way::at4x,   Way::at2x,  Way::table2};
    int octave = 0;
    while (octave < 8 && x >= (64 << octave)) {
        ++octave;
    }
    return octaves[octave];
}

// The choice: on the high byte of x, then below 256 on x itself, with a
// test for each stretch that table 2 reaches at 256x, which its length
// decides: L = dbmax / 256.
int choice_cycles(Way way, int dbmax) {
    const int h = dbmax / 256;
    switch (way) {
        case Way::at8x: return 6;
        case Way::at16x: return 7;
        case Way::at32x: return 8;
        case Way::at4x: return 6;
        case Way::at2x: return 8;
        case Way::table2: return h == 255 ? 7 : 9;
        default: break;
    }
    // Below 256: 7 cycles to the choice on x, then by the length of table 2.
    if (h >= 254) {
        return way == Way::table2_entry ? 11 : 12;
    }
    if (way == Way::at64x || way == Way::table2_half) {
        return 9;
    }
    if (h >= 126) {
        return way == Way::table2_entry ? 14 : 15;
    }
    if (way == Way::at128x) {
        return 12;
    }
    if (way == Way::table1_entry) {
        return 15;
    }
    // x 0..63 that table 2 reaches, and x 0..31 where it reaches none.
    if (h >= 62) {
        return way == Way::table2_entry ? 17 : 16;
    }
    if (h >= 31) {
        return way == Way::table2_entry ? 20 : 19;
    }
    return 16;
}

// Beyond table 2 the call loads its last x and goes on in the octave of
// that x; where that is the top octave, the level is the last entry, which
// the call loads: 25 cycles on both parts.
int over_cycles(int dbmax) {
    const int h = dbmax / 256;
    return h >= 16 ? 11 : h >= 8 ? 9 : 11;
}

int way_cycles(const Chip& chip, Way way, int x) {
    return way == Way::at128x || way == Way::table2_half ? halfway_cycles(x)
                                                          : chip.precise->way[static_cast<std::size_t>(way)];
}

int precise_cycles(const Chip& chip, int x, int dbmax) {
    const int last_x = logtable::precise_top(dbmax);
    if (x > last_x) {
        return dbmax / 256 >= 32 ? 25 : over_cycles(dbmax) + way_cycles(chip, way_of(last_x, dbmax), last_x);
    }
    const Way way = way_of(x, dbmax);
    return choice_cycles(way, dbmax) + way_cycles(chip, way, x);
}

// Pairs whose table 2 ends in each of the stretches that change the code:
// from dbmax 65280 (all of it), 65024, 32512, 32256, 15872, 7936, 4096,
// and below 2048.
std::vector<TableParams> precise_pairs() {
    std::vector<TableParams> pairs;
    for (const auto& [db0, dbmax] : {std::pair{2048, 65535}, {1280, 65000}, {3336, 32300}, {4321, 30000},
                                     {5000, 12000}, {65535, 5000}, {42663, 1535}}) {
        pairs.push_back(testsupport::params_of(db0, dbmax));
    }
    return pairs;
}

class SimulatedPrecise : public testing::TestWithParam<Case> {};

TEST_P(SimulatedPrecise, EveryXGivesTheHostLevelInTheCountedCycles) {
    const auto& [target, params] = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(
        build_and_simulate(target, params, precise_program(target), {"LT_PRECISE", "LT_EVERY_X"}, lines));
    const Received received = parse_uart(lines);
    ASSERT_EQ(received.announced, 0x10000) << lines.size() << " lines";
    ASSERT_EQ(received.samples.size(), 0x10000U) << lines.size() << " lines";
    expect_promise_kept(received.kept, received.changed, received.announced);
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    int wrong_levels = 0;
    int wrong_cycles = 0;
    int most = 0;
    for (std::size_t i = 0; i < received.samples.size(); ++i) {
        const Sample& s = received.samples[i];
        ASSERT_EQ(s.x, static_cast<int>(i)) << "the x of line " << i;
        const int expected = logtable::log10precise(tables, static_cast<std::uint16_t>(s.x));
        if (s.level != expected && ++wrong_levels <= 10) {
            ADD_FAILURE() << "x=" << s.x << ": routine " << s.level << ", host " << expected;
        }
        const int cycles = precise_cycles(target.chip, s.x, params.dbmax);
        if (s.cycles != cycles && ++wrong_cycles <= 10) {
            ADD_FAILURE() << "x=" << s.x << ": " << s.cycles << " cycles, counted " << cycles;
        }
        if (s.x <= params.dbmax) {
            most = std::max(most, s.cycles);
        }
    }
    EXPECT_EQ(wrong_levels, 0) << "levels that differ from the host model";
    EXPECT_EQ(wrong_cycles, 0) << "calls whose cycles differ from the count";
    std::printf("%s db0=%d dbmax=%d: at most %d cycles for x up to dbmax\n", target.chip.name, params.db0,
                params.dbmax, most);
}

INSTANTIATE_TEST_SUITE_P(Pairs, SimulatedPrecise,
                         testing::Combine(testing::ValuesIn(targets), testing::ValuesIn(precise_pairs())),
                         case_name);

// What firmware/avr/README.md publishes for log10precise on a part, in the
// table after "<!-- log10precise cost -->": the cell of a row, by its label.
std::vector<double> readme_precise_cell(const Chip& chip, const std::string& label) {
    const std::string text = avrtest::readme("firmware/avr/README.md");
    const std::vector<std::string> head = avrtest::table_row(text, "log10precise cost", "");
    const std::vector<std::string> row = avrtest::table_row(text, "log10precise cost", label);
    for (std::size_t c = 1; c < head.size() && c < row.size(); ++c) {
        if (head[c].rfind(chip.name, 0) == 0) {
            return avrtest::numbers_in(row[c]);
        }
    }
    ADD_FAILURE() << "no cell for " << chip.name << " in the row \"" << label << "\"";
    return {};
}

// The README's cycles, the fewest and the most of a call over every x from
// 0 to the end of table 2 for every dbmax of a stretch, and over every x
// beyond it for every dbmax, from the count that every simulated call above
// is held to (the cost depends on dbmax / 256 alone).
TEST(PreciseReadme, CyclesAreTheCountForEveryDbmax) {
    struct Stretch {
        const char* label;
        int first_dbmax;
        int last_dbmax;
        bool beyond;  // the x above the end of table 2, or those up to it
    };
    const Stretch stretches[] = {{"cycles, `dbmax` 65024 to 65535", 65024, 65535, false},
                                 {"cycles, `dbmax` 32512 to 65023", 32512, 65023, false},
                                 {"cycles, `dbmax` 1280 to 32511", 1280, 32511, false},
                                 {"cycles, x beyond the end of table 2", 1280, 65279, true}};
    for (const Chip* chip : {&atmega328p, &attiny4313}) {
        for (const Stretch& stretch : stretches) {
            int fewest = 1000;
            int most = 0;
            for (int dbmax = stretch.first_dbmax; dbmax <= stretch.last_dbmax; dbmax = (dbmax / 256 + 1) * 256) {
                const int top = logtable::precise_top(dbmax);
                for (int x = stretch.beyond ? top + 1 : 0; x <= (stretch.beyond ? 0xFFFF : top); ++x) {
                    const int cycles = precise_cycles(*chip, x, dbmax);
                    fewest = std::min(fewest, cycles);
                    most = std::max(most, cycles);
                }
            }
            EXPECT_EQ(readme_precise_cell(*chip, stretch.label),
                      (std::vector<double>{static_cast<double>(fewest), static_cast<double>(most)}))
                << chip->name << ", " << stretch.label;
        }
    }
}

// The words of log10precise alone for one pair: with avra, a program of
// the tables and the routine less the tables alone; with avr-gcc, the size
// of the symbol in the test program.
long precise_words(const Target& target, const TableParams& params) {
    const testsupport::ScratchDir dir;
    if (target.toolchain == Toolchain::avr_gcc) {
        avrtest::generate_c_header(params, dir);
        avrtest::build_with_avr_gcc(target.chip.core, precise_program(target).avr_gcc_sources, dir,
                                    {"LT_PRECISE"});
        return avrtest::symbol_bytes(dir, {"log10precise"}) / 2;
    }
    avrtest::generate(params, dir);
    const std::string head = std::string(".device ") + target.chip.name + "\n.cseg\n.org 0\n.include \"logarithm.txt\"\n";
    testsupport::write_file(dir.path() / "tables.asm", head);
    testsupport::write_file(dir.path() / "routine.asm",
                            head + ".include \"" + target.chip.precise_routine + "\"\n");
    const auto tables = avrtest::run_avra("tables.asm", dir);
    const auto routine = avrtest::run_avra("routine.asm", dir);
    EXPECT_EQ(routine.exit_status, 0) << avrtest::describe(routine);
    return avrtest::code_words(routine.out + routine.err) - avrtest::code_words(tables.out + tables.err);
}

// The flash of log10precise against the README, for dbmax 65535 with
// either toolchain, and the most over every dbmax (the stretches of table 2
// that the routine builds differ) with avra.
class PreciseFlash : public testing::TestWithParam<Target> {};

TEST_P(PreciseFlash, IsTheReadmesFigure) {
    const Target& target = GetParam();
    if (!tools_present(target)) {
        GTEST_SKIP() << skip_message(target);
    }
    const long words = precise_words(target, testsupport::params_of(2048, 65535));
    EXPECT_EQ(readme_precise_cell(target.chip, "flash, `dbmax` 65535"),
              (std::vector<double>{static_cast<double>(words), static_cast<double>(2 * words)}));
    if (target.toolchain == Toolchain::avra) {
        long most = 0;
        for (int h = 5; h <= 255; ++h) {
            most = std::max(most, precise_words(target, testsupport::params_of(2048, std::min(h * 256 + 255, 65535))));
        }
        EXPECT_EQ(readme_precise_cell(target.chip, "flash, the most for any `dbmax`"),
                  (std::vector<double>{static_cast<double>(most), static_cast<double>(2 * most)}));
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, PreciseFlash, testing::ValuesIn(targets), name_of_target);

}  // namespace
