// SPDX-License-Identifier: MIT
// The portable C of firmware/c on the host and on 32-bit cores under qemu
// (Debian's cross compilers with picolibc): for several pairs, the digest of
// the level of every x from 0 to 65535 and of every p of a sample, against
// the same digests of the host model worked out here. On the cores, also
// the cost of each routine in executed instructions against the level from
// log10f on the same core in the same run: at least 20 times fewer on the
// cores without a float unit, and the figures of firmware/c/README.md where
// its table has a row for the compiler. And the meter helpers of
// firmware/avr-gcc, plain C, through every case of the simulated test's
// sequences, against the host model. Skipped where the compiler, the C
// library or qemu is missing (tools/install-deps.sh --tests installs them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files.hpp"
#include "meter_sequences.h"
#include "logtable/c_header_writer.hpp"
#include "logtable/inverse.hpp"
#include "logtable/level_difference.hpp"
#include "logtable/level_sum.hpp"
#include "logtable/lookup.hpp"
#include "logtable/meter.hpp"
#include "logtable/power.hpp"
#include "logtable/precise.hpp"
#include "logtable/sound_level.hpp"
#include "logtable/weighting.hpp"
#include "meter_agc.h"
#include "meter_weighting_rates.h"
#include "portable_build.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;
using testsupport::run_process;

const std::string firmware = PORTABLE_FIRMWARE_DIR;
const char* const routines[] = {"log10precise", "log10lookup", "log10power"};
// The routines of the second table of firmware/c/README.md, each with the
// files that make it and the baseline that its cost is taken against.
struct MoreRoutine {
    const char* name;
    std::vector<const char*> files;  // of firmware/c, or of the avr-gcc folder
    const char* baseline;
};
const MoreRoutine more_routines[] = {
    {"log10inverse", {"log10inverse.c"}, "identity_y"},
    {"log10sum", {"log10sum.c"}, "identity_sum"},
    {"meter_rms_step", {"meter_rms_step.c", "meter_rms.c"}, "identity_step"},
    {"meter_weighting_step", {"meter_weighting_step.c", "meter_weighting.c"}, "identity_step"},
    {"log10diff", {"log10diff.c"}, "identity_diff"},
    {"log10gain", {"log10gain.c"}, "identity_y"},
    {"meter_agc", {"meter_agc.c"}, "identity_step"},
};
const std::string helpers_dir = AVR_GCC_FIRMWARE_DIR;
// A file of firmware/c, or else of the avr-gcc folder.
std::string source_of(const std::string& file) {
    const std::string portable = firmware + "/" + file;
    return std::filesystem::exists(portable) ? portable : helpers_dir + "/" + file;
}

// The host, and the cores under qemu; a core's title is its row in
// firmware/c/README.md.
using Core = portable::CrossCore;


std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Core> all_cores() {
    std::vector<Core> cores = {{"host", "", true, {}, {}, {}}};
    cores.insert(cores.end(), portable::cross_cores().begin(), portable::cross_cores().end());
    return cores;
}

bool is_host(const Core& core) { return core.compiler.empty(); }

// What is missing for a core, or "".
std::string missing_tool(const Core& core) {
    if (is_host(core)) {
        return portable::host_c_compiler_present() ? "" : LOGTABLE_HOST_CC;
    }
    for (const std::string& tool : {core.compiler[0], core.run[0]}) {
        if (!testsupport::on_path(tool)) {
            return tool;
        }
    }
    if (!portable::picolibc(core.compiler).installed) {
        return "picolibc for " + core.compiler[0];
    }
    return "";
}

std::vector<std::string> compile(const Core& core, const std::vector<std::string>& args) {
    if (is_host(core)) {
        return portable::host_c(args);
    }
    return with(with(with(with(core.compiler, portable::picolibc(core.compiler).compile), {"-std=c99"}),
                     portable::project_warnings()),
                args);
}

// What linking a program for the core adds: its memory map, picolibc.
std::vector<std::string> link(const Core& core) {
    return is_host(core) ? core.memory : with(core.memory, portable::picolibc(core.compiler).link);
}

// FNV-1a over each level's two bytes, low first, as levels_program.c.
std::uint32_t digest(std::uint32_t hash, std::int16_t level) {
    const auto bits = static_cast<std::uint16_t>(level);
    hash = (hash ^ (bits & 0xFFU)) * 16777619U;
    return (hash ^ static_cast<std::uint32_t>(bits >> 8)) * 16777619U;
}

std::uint32_t digest32(std::uint32_t hash, std::uint32_t value) {
    hash = digest(hash, static_cast<std::int16_t>(value & 0xFFFFU));
    return digest(hash, static_cast<std::int16_t>(value >> 16));
}

// levels_program.c's noise: xorshift32, its top 16 bits.
struct Noise {
    std::uint32_t state = 2463534242U;
    std::int16_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<std::int16_t>(state >> 16);
    }
};

std::int16_t weighting_sample(std::uint32_t i) {
    return static_cast<std::int16_t>(static_cast<std::int16_t>(i * 40503U) / 2);
}

std::uint32_t sampled_p(std::uint32_t i) {
    return i < 65536U ? i : ((i - 65536U) << 16) | (((i - 65536U) * 40503U) & 0xFFFFU);
}

// The lines levels_program.c prints, as the host model gives them.
std::string model_digests(const TableParams& params) {
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    std::uint32_t lookup = 2166136261U;
    std::uint32_t precise = 2166136261U;
    std::uint32_t power = 2166136261U;
    for (std::uint32_t x = 0; x < 65536U; ++x) {
        lookup = digest(lookup, logtable::log10lookup(tables, static_cast<std::uint16_t>(x)));
        precise = digest(precise, logtable::log10precise(tables, static_cast<std::uint16_t>(x)));
    }
    for (std::uint32_t i = 0; i < 131072U; ++i) {
        power = digest(power, logtable::log10power(tables, sampled_p(i)));
    }
    std::ostringstream out;
    out << std::hex << std::setfill('0') << "log10lookup " << std::setw(8) << lookup << "\nlog10precise "
        << std::setw(8) << precise << "\nlog10power " << std::setw(8) << power << "\n";
    return out.str();
}

// The line of meter_snapshot in more_program.c, worked out here: the
// digest of two copies of the bytes n * 37 + 11, and the mask as it was
// before each copy after it, on and then off.
std::string snapshot_line() {
    std::uint32_t hash = 2166136261U;
    for (int copy = 0; copy < 2; ++copy) {
        for (unsigned n = 0; n < 40; ++n) {
            hash = (hash ^ ((n * 37U + 11U) & 0xFFU)) * 16777619U;
        }
    }
    char line[40];
    std::snprintf(line, sizeof line, "meter_snapshot %08lx 00 11\n", static_cast<unsigned long>(hash));
    return line;
}

// The line of meter_agc in more_program.c: the same run of the same C,
// meter_agc.c and log10gain.c, built here by the host's compiler, which
// is meter_agc's host model (tests/model). Each tick's gain, its Q8.16
// and a sample scaled by it, through a step of levels up and back down,
// below the squelch, silence, and up again.
std::string agc_line() {
    const meter_agc_settings settings{-20 * 256, 40 * 256, -70 * 256, METER_AGC_DB_PER_SECOND(200),
                                      METER_AGC_DB_PER_SECOND(20), 100};
    const std::pair<int, std::int16_t> steps[] = {{300, -50 * 256}, {300, 6 * 256}, {600, -50 * 256},
                                                  {300, -80 * 256}, {300, -32768},  {600, -30 * 256}};
    meter_agc agc{};
    meter_agc_init(&agc, &settings, 0);
    std::uint32_t hash = 2166136261U;
    std::uint32_t tick = 0;
    for (const auto& [ticks, level] : steps) {
        for (int t = 0; t < ticks; ++t, ++tick) {
            hash = digest(hash, meter_agc_update(&agc, level));
            hash = digest32(hash, agc.linear);
            hash = digest(hash, meter_agc_apply(&agc, static_cast<std::int16_t>(tick * 40503U)));
        }
    }
    char line[40];
    std::snprintf(line, sizeof line, "meter_agc %08lx\n", static_cast<unsigned long>(hash));
    return line;
}

// The lines more_program.c prints, as the host models give them.
std::string model_more_digests(const TableParams& params) {
    // log10inverse of every y; log10sum of every b with a = 0, 32767, -20000.
    const logtable::InverseConstants inverse_constants = logtable::inverse_constants();
    std::uint32_t inverse = 2166136261U;
    for (std::uint32_t i = 0; i < 65536U; ++i) {
        inverse = digest(inverse, static_cast<std::int16_t>(logtable::log10inverse(
                                      inverse_constants, params.db0, static_cast<std::int16_t>(i))));
    }
    const auto table = logtable::sum_table();
    std::uint32_t sum = 2166136261U;
    for (const std::int16_t a : std::initializer_list<std::int16_t>{0, 32767, -20000}) {
        for (std::uint32_t i = 0; i < 65536U; ++i) {
            sum = digest(sum, logtable::log10sum(table, a, static_cast<std::int16_t>(i)));
        }
    }
    // The mean squares of one noise, every shift, then F and S at 9600.
    Noise noise;
    std::uint32_t rms = 2166136261U;
    for (std::uint8_t shift = 0; shift < 32; ++shift) {
        logtable::MeanSquare mean_square{0, 0, shift};
        for (int n = 0; n < 8192; ++n) {
            logtable::update(mean_square, noise.next());
            rms = digest32(digest32(rms, mean_square.value), logtable::packed_fraction(mean_square));
        }
    }
    std::uint32_t tc = 2166136261U;
    for (const auto& [coefficient, shift] : {std::pair<std::uint16_t, std::uint8_t>{55901, 10}, {55921, 13}}) {
        logtable::WeightedMeanSquare mean_square{0, 0, coefficient, shift};
        for (int n = 0; n < 8192; ++n) {
            logtable::update(mean_square, noise.next());
            tc = digest32(digest32(tc, mean_square.value), mean_square.rest);
        }
    }
    std::uint32_t weighted = 2166136261U;
    for (const logtable::WeightingCoefficients& k :
         {logtable::WeightingCoefficients METER_WEIGHTING_9600, logtable::WeightingCoefficients METER_WEIGHTING_48000}) {
        logtable::Weighting weighting;
        weighting.k = k;
        for (std::uint32_t i = 0; i < 65536U; ++i) {
            logtable::update(weighting, weighting_sample(i));
            weighted = digest(digest(weighted, weighting.c), weighting.a);
        }
    }
    std::uint32_t timed = 2166136261U;
    for (const auto& [coefficient, shift] : {std::pair<std::uint16_t, std::uint8_t>{55185, 5}, {55831, 8}}) {
        logtable::TimeWeighting t{0, coefficient, shift};
        for (int n = 0; n < 8192; ++n) {
            noise.next();
            const std::uint32_t eighths = noise.state >> 2;
            logtable::update(t, eighths);
            timed = digest32(timed, static_cast<std::uint32_t>(t.mean_square >> 16));
            timed = digest32(digest32(timed, static_cast<std::uint32_t>(t.mean_square)),
                             static_cast<std::uint32_t>(t.mean_square >> 32));
        }
    }
    // log10diff of every b with a = 0, 32767, -20000, -30000; log10gain of
    // every y.
    const logtable::DifferenceTables difference_tables = logtable::difference_tables();
    std::uint32_t diff = 2166136261U;
    for (const std::int16_t a : std::initializer_list<std::int16_t>{0, 32767, -20000, -30000}) {
        for (std::uint32_t i = 0; i < 65536U; ++i) {
            diff = digest(diff, logtable::log10diff(difference_tables, a, static_cast<std::int16_t>(i)));
        }
    }
    const auto gains = logtable::gain_table();
    std::uint32_t gain = 2166136261U;
    for (std::uint32_t i = 0; i < 65536U; ++i) {
        gain = digest32(gain, logtable::log10gain(gains, inverse_constants, static_cast<std::int16_t>(i)));
    }
    std::ostringstream out;
    out << std::hex << std::setfill('0') << "log10inverse " << std::setw(8) << inverse << "\nlog10sum " << std::setw(8)
        << sum << "\nmeter_rms_step " << std::setw(8) << rms << "\nmeter_rms_tc_step " << std::setw(8) << tc
        << "\nmeter_weighting_step " << std::setw(8) << weighted << "\nmeter_time_weighting_step " << std::setw(8)
        << timed << "\nlog10diff " << std::setw(8) << diff << "\nlog10gain " << std::setw(8) << gain << "\n"
        << agc_line();
    return out.str();
}

struct CoreRun {
    std::string digests;                      // the digest lines
    std::map<std::string, double> per_call;  // instructions a call, the loop and call taken off
};

// What a routine's cost is taken against: the loop and a call that does
// nothing with the same arguments.
std::string baseline_of(const std::string& name) {
    if (name == "log10power") {
        return "identity_power";
    }
    for (const MoreRoutine& r : more_routines) {
        if (name == r.name) {
            return r.baseline;
        }
    }
    return "identity";
}

// A program of tests/portable and its sources, built for the core.
struct Program {
    std::string source;                // below tests/portable
    std::vector<std::string> sources;  // of firmware/c or of the avr-gcc folder
};

Program levels_program() {
    Program program{"levels_program.c", {}};
    for (const char* r : routines) {
        program.sources.push_back(std::string(r) + ".c");
    }
    program.sources.emplace_back("log10tables.c");
    return program;
}

Program more_program() {
    Program program{"more_program.c", {}};
    for (const MoreRoutine& r : more_routines) {
        for (const char* file : r.files) {
            if (std::find(program.sources.begin(), program.sources.end(), file) == program.sources.end()) {
                program.sources.emplace_back(file);
            }
        }
    }
    for (const char* file : {"meter_rms_tc_step.c", "meter_rms_tc.c", "meter_time_weighting_step.c", "meter_sound_level.c",
                             "meter_leq.c", "meter_snapshot.c", "log10power.c", "log10tables.c"}) {
        program.sources.emplace_back(file);
    }
    return program;
}

// Builds the program for the pair and runs it.
CoreRun build_and_run(const Core& core, const TableParams& params, bool measure, const Program& program) {
    const testsupport::ScratchDir dir;
    testsupport::write_file(dir.path() / "logarithm.h", logtable::c_header_text(params));
    std::vector<std::string> args = {"-Os", "-I.", "-I", firmware, "-I", helpers_dir, "-o", "program",
                                     std::string(PORTABLE_TEST_DIR) + "/" + program.source};
    for (const std::string& file : program.sources) {
        args.push_back(source_of(file));
    }
    if (measure) {
        args.push_back("-DMEASURE");
    }
    args = with(with(args, link(core)), {"-lm"});
    const auto built = run_process(compile(core, args), dir.path());
    EXPECT_EQ(built.exit_status, 0) << built.out << built.err;
    EXPECT_EQ(built.out + built.err, "") << "a warning";
    const auto ran = run_process(with(is_host(core) ? std::vector<std::string>{} : core.run,
                                      {(dir.path() / "program").string()}),
                                 dir.path(), {}, 120);
    EXPECT_EQ(ran.exit_status, 0) << ran.err;

    CoreRun run;
    std::map<std::string, std::pair<double, double>> costs;  // counts, calls
    double instructions_a_count = 0;
    // qemu writes what the program sends through semihosting to its
    // standard error in some releases, standard output in others.
    std::istringstream in(ran.out + ran.err);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string word;
        fields >> word;
        if (word == "cost") {
            std::string name;
            double counts = 0;
            double calls = 0;
            fields >> name >> counts >> calls;
            costs[name] = {counts, calls};
        } else if (word == "calibration") {
            double counts = 0;
            double instructions = 0;
            fields >> counts >> instructions;
            instructions_a_count = instructions / counts;
        } else {
            run.digests += line + "\n";
        }
    }
    const auto mean = [&](const std::string& name) {
        const auto& [counts, calls] = costs.at(name);
        return counts / calls * instructions_a_count;
    };
    for (const auto& [name, cost] : costs) {
        if (name.rfind("identity", 0) != 0 && costs.count(baseline_of(name)) != 0) {
            run.per_call[name] = mean(name) - mean(baseline_of(name));
        }
    }
    return run;
}

// The text bytes (size's first column: code and constant data) of a
// file's object, built with -Os.
long text_bytes(const Core& core, const std::filesystem::path& dir, const std::string& source) {
    std::string size_tool = core.compiler[0];
    size_tool.replace(size_tool.size() - 3, 3, "size");
    const auto built = run_process(
        compile(core, {"-Os", "-I.", "-I", firmware, "-I", helpers_dir, "-c", "-o", "routine.o", source}), dir);
    EXPECT_EQ(built.exit_status, 0) << built.err;
    const auto size = run_process({size_tool, "routine.o"}, dir);
    std::istringstream in(size.out);
    std::string head;
    std::getline(in, head);
    long bytes = 0;
    in >> bytes;
    return bytes;
}

// The .text bytes of each routine's object, built with -Os; for the
// routines of the second table, of all their files.
std::map<std::string, long> code_bytes(const Core& core) {
    const testsupport::ScratchDir dir;
    testsupport::write_file(dir.path() / "logarithm.h", logtable::c_header_text(testsupport::params_of(2048, 65535)));
    std::map<std::string, long> bytes;
    for (const char* r : routines) {
        bytes[r] = text_bytes(core, dir.path(), firmware + "/" + r + ".c");
    }
    for (const MoreRoutine& r : more_routines) {
        for (const char* file : r.files) {
            bytes[r.name] += text_bytes(core, dir.path(), source_of(file));
        }
    }
    return bytes;
}

// "arm-none-eabi-gcc 12.2", as the README names a compiler.
std::string compiler_name(const Core& core) {
    const auto version = run_process({core.compiler[0], "-dumpfullversion"}, ".");
    const std::string v = version.out.substr(0, version.out.find('.', version.out.find('.') + 1));
    return core.compiler[0] + " " + v;
}

const TableParams pairs[] = {testsupport::params_of(2048, 65535), testsupport::params_of(65535, 1280),
                             testsupport::params_of(4321, 30000), testsupport::params_of(1280, 32512)};

// The row of the second table for the core and compiler, where it has
// one: each routine's instructions a call, log10f's, and their code bytes.
void check_more_routines_row(const Core& core, const std::string& compiler, CoreRun& measured,
                             const std::map<std::string, long>& bytes) {
    std::vector<double> counts;
    std::vector<double> code;
    for (const MoreRoutine& r : more_routines) {
        counts.push_back(std::round(measured.per_call[r.name]));
        code.push_back(static_cast<double>(bytes.at(r.name)));
        std::cout << core.name << ", " << compiler << ": " << r.name << " " << measured.per_call[r.name]
                  << " instructions a call, " << bytes.at(r.name) << " bytes\n";
    }
    for (const auto& cells : avrtest::table_rows(avrtest::readme("firmware/c/README.md"), "portable cores, more")) {
        if (cells.size() == counts.size() + 4 && cells[0] == core.title && cells[1] == compiler) {
            for (std::size_t i = 0; i < counts.size(); ++i) {
                EXPECT_EQ(avrtest::numbers_in(cells[2 + i]), std::vector<double>{counts[i]})
                    << more_routines[i].name << " on " << core.name;
            }
            EXPECT_EQ(avrtest::numbers_in(cells[2 + counts.size()]),
                      std::vector<double>{std::round(measured.per_call["log10f"])});
            EXPECT_EQ(avrtest::numbers_in(cells[3 + counts.size()]), code) << "code bytes on " << core.name;
            return;
        }
    }
    std::cout << core.name << ", " << compiler << ": log10f " << measured.per_call["log10f"] << " instructions a call\n";
    std::cout << "firmware/c/README.md has no row of its second table for " << core.title << " with "
              << compiler << "\n";
}

class PortableCore : public testing::TestWithParam<Core> {};

TEST_P(PortableCore, GivesTheModelsLevelsAtItsCost) {
    const Core& core = GetParam();
    if (const std::string missing = missing_tool(core); !missing.empty()) {
        GTEST_SKIP() << missing << " is not installed";
    }
    CoreRun measured;
    for (const TableParams& params : pairs) {
        const bool measure = !is_host(core) && params.db0 == 2048;
        const CoreRun run = build_and_run(core, params, measure, levels_program());
        EXPECT_EQ(run.digests, model_digests(params)) << testing::PrintToString(params);
        if (measure) {
            measured = run;
        }
    }
    if (is_host(core)) {
        return;
    }
    ASSERT_EQ(measured.per_call.size(), 4U) << "no cost lines";
    for (const char* r : routines) {
        const double times = measured.per_call["log10f"] / measured.per_call[r];
        std::cout << core.name << ": " << r << " " << measured.per_call[r] << " instructions a call, log10f "
                  << measured.per_call["log10f"] << " (" << times << " times)\n";
        if (!core.fpu) {
            EXPECT_GE(times, 20.0) << r << " against log10f on " << core.name;
        }
    }

    // The README's row for this core and compiler, where it has one.
    const std::string compiler = compiler_name(core);
    const std::map<std::string, long> bytes = code_bytes(core);
    std::cout << core.name << ", " << compiler << ": code " << bytes.at("log10precise") << ", "
              << bytes.at("log10lookup") << ", " << bytes.at("log10power") << " bytes\n";
    std::vector<std::string> row;
    for (const auto& cells : avrtest::table_rows(avrtest::readme("firmware/c/README.md"), "portable cores")) {
        if (cells.size() == 7 && cells[0] == core.title && cells[1] == compiler) {
            row = cells;
        }
    }
    if (row.empty()) {
        std::cout << "firmware/c/README.md has no row for " << core.title << " with " << compiler << "\n";
        return;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(avrtest::numbers_in(row[2 + i]), std::vector<double>{std::round(measured.per_call[routines[i]])})
            << routines[i] << " on " << core.name;
    }
    EXPECT_EQ(avrtest::numbers_in(row[5]), std::vector<double>{std::round(measured.per_call["log10f"])});
    EXPECT_EQ(avrtest::numbers_in(row[6]),
              (std::vector<double>{static_cast<double>(bytes.at("log10precise")),
                                   static_cast<double>(bytes.at("log10lookup")),
                                   static_cast<double>(bytes.at("log10power"))}));
}

// log10inverse, log10sum, the meters' steps, log10diff, log10gain and
// meter_agc (more_program.c) on the core: the host models' results for
// every input tried, for each pair,
// and their cost against log10f in the README's second table.
TEST_P(PortableCore, GivesTheModelsOtherResultsAtTheirCost) {
    const Core& core = GetParam();
    if (const std::string missing = missing_tool(core); !missing.empty()) {
        GTEST_SKIP() << missing << " is not installed";
    }
    CoreRun measured;
    for (const TableParams& params : pairs) {
        const bool measure = !is_host(core) && params.db0 == 2048;
        const CoreRun run = build_and_run(core, params, measure, more_program());
        // On a Cortex-M, no copy made while SysTick writes the state is
        // torn, and the ticks came.
        const bool arm = !is_host(core) && core.compiler[0].rfind("arm-", 0) == 0;
        EXPECT_EQ(run.digests, model_more_digests(params) + (is_host(core) ? "" : snapshot_line()) +
                                   (arm ? "meter_snapshot_ticking 0 ticked\n" : ""))
            << testing::PrintToString(params);
        if (measure) {
            measured = run;
        }
    }
    if (is_host(core)) {
        return;
    }
    ASSERT_EQ(measured.per_call.size(), std::size(more_routines) + 1) << "no cost lines";
    check_more_routines_row(core, compiler_name(core), measured, code_bytes(core));
}

std::uint32_t hash_text(std::uint32_t hash, const char* text) {
    for (; *text != '\0'; ++text) {
        hash = (hash ^ static_cast<unsigned char>(*text)) * 16777619U;
    }
    return hash;
}

// The values of a sequence, as meter_program.c walks it.
std::vector<std::int16_t> values_of(const meter_segment* sequence) {
    meter_signal signal;
    meter_start(&signal, sequence);
    std::vector<std::int16_t> values;
    std::int16_t value = 0;
    while (meter_next(&signal, &value) != 0) {
        values.push_back(value);
    }
    return values;
}

// The lines of meter_program.c, from the host model (logtable/meter.hpp,
// and log10power for the mean square's level).
std::string model_meter_lines(const logtable::LookupTables& tables) {
    std::string out;
    char text[32];
    for (std::uint8_t number = 0; number < METER_CASES; ++number) {
        const meter_case test = meter_case_at(number);
        std::uint32_t hash = 2166136261U;
        if (test.helper == METER_RMS) {
            logtable::MeanSquare mean_square{0, 0, static_cast<std::uint8_t>(test.first)};
            for (std::int16_t sample : values_of(meter_sample_sequence)) {
                logtable::update(mean_square, sample);
                std::snprintf(text, sizeof text, "%08lX %04X\n", static_cast<unsigned long>(mean_square.value),
                              static_cast<unsigned>(
                                  static_cast<std::uint16_t>(logtable::log10power(tables, mean_square.value))));
                hash = hash_text(hash, text);
            }
        } else {
            logtable::PeakHold peak{INT16_MIN, 0, test.first, test.second};
            logtable::Smoothing smooth{INT16_MIN, static_cast<std::uint8_t>(test.first),
                                       static_cast<std::uint8_t>(test.second)};
            for (std::int16_t level : values_of(meter_level_sequence)) {
                const std::int16_t value =
                    test.helper == METER_PEAK     ? logtable::update(peak, level)
                    : test.helper == METER_SMOOTH ? logtable::update(smooth, level)
                                                  : logtable::offset_level(level, static_cast<std::int16_t>(test.first));
                std::snprintf(text, sizeof text, "%04X\n", static_cast<unsigned>(static_cast<std::uint16_t>(value)));
                hash = hash_text(hash, text);
            }
        }
        std::snprintf(text, sizeof text, "CASE %02X %08lx\n", static_cast<unsigned>(number),
                      static_cast<unsigned long>(hash));
        out += text;
    }
    return out;
}

// The helpers of firmware/avr-gcc, plain C, built for the core with the
// portable log10power: every case of tests/avr/meter_sequences.h gives
// the host model's sequence.
TEST_P(PortableCore, RunsTheMeterHelpersAsTheModel) {
    const Core& core = GetParam();
    if (const std::string missing = missing_tool(core); !missing.empty()) {
        GTEST_SKIP() << missing << " is not installed";
    }
    const TableParams params = testsupport::params_of(32768, 65535);
    const testsupport::ScratchDir dir;
    testsupport::write_file(dir.path() / "logarithm.h", logtable::c_header_text(params));
    const std::string helpers = AVR_GCC_FIRMWARE_DIR;
    std::vector<std::string> args = {"-Os", "-I.", "-I", firmware, "-I", helpers, "-I", AVR_TEST_DIR,
                                     "-o", "meter", std::string(PORTABLE_TEST_DIR) + "/meter_program.c"};
    for (const char* helper : {"meter_peak.c", "meter_smooth.c", "meter_rms.c"}) {
        args.push_back(helpers + "/" + helper);
    }
    args = with(with(args, {firmware + "/log10power.c", firmware + "/log10tables.c"}), link(core));
    const auto built = run_process(compile(core, args), dir.path());
    ASSERT_EQ(built.exit_status, 0) << built.out << built.err;
    EXPECT_EQ(built.out + built.err, "") << "a warning";
    const auto ran = run_process(with(is_host(core) ? std::vector<std::string>{} : core.run,
                                      {(dir.path() / "meter").string()}),
                                 dir.path(), {}, 120);
    ASSERT_EQ(ran.exit_status, 0) << ran.err;
    EXPECT_EQ(ran.out + ran.err, model_meter_lines(logtable::make_lookup_tables(params)));
}

std::string core_name(const testing::TestParamInfo<Core>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Cores, PortableCore, testing::ValuesIn(all_cores()), core_name);

}  // namespace
