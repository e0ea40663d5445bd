// SPDX-License-Identifier: MIT
// The simulated runs of the routines' test programs, shared by the tests
// of each routine: the parts and the toolchains, the build of a test
// program for a pair (avra from tests/avr and firmware/avr, avr-gcc from
// tests/avr and firmware/avr-gcc) held to the routine's register promise,
// and the lines that it sends.
#ifndef LOGTABLE_TESTS_AVR_SIMULATED_PROGRAM_HPP
#define LOGTABLE_TESTS_AVR_SIMULATED_PROGRAM_HPP

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "logtable/segment_plan.hpp"

namespace avrtest {

// A simulated part and the avra files of the routines' forms that run on
// it; avr-gcc's .S picks the same form for the part and runs its
// instructions, so it keeps the same promise. The multiplier form runs on
// the ATmega328P, the shift-and-add one on the ATtiny4313, for which avra
// refuses mul and mulsu.
struct Chip {
    const char* name;
    const char* core;  // simavr -m, avr-gcc -mmcu
    bool multiplier;
    const char* lookup_routine;
    const char* power_routine;
    const char* precise_routine;
};

extern const Chip atmega328p;
extern const Chip attiny4313;

// How a test program is built: by avra from tests/avr and firmware/avr
// (the program names the part and the form of the routine), or by avr-gcc
// from tests/avr and firmware/avr-gcc (the part picks the form).
enum class Toolchain { avra, avr_gcc };

struct Target {
    Toolchain toolchain;
    Chip chip;
    const char* avra_program;  // in tests/avr
};

// Both parts with both toolchains.
extern const std::array<Target, 4> targets;

std::string target_name(const Target& target);
void PrintTo(const Target& target, std::ostream* out);
bool tools_present(const Target& target);
std::string skip_message(const Target& target);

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
int hex_field(const std::string& line, std::size_t pos, std::size_t digits);

// "XXXX YYYY CC" gives a sample, "END NNNNNN" the count, "KEPT NNNNNN
// MMMMMMMM" the calls that kept the registers and stack they must, and the
// registers that some call changed.
Received parse_uart(const std::vector<std::string>& lines);

// The test program of one routine for a target: avra's, in tests/avr,
// or the sources that avr-gcc builds; and the routine's file in
// firmware/avr, whose register table the program holds each call to.
struct Program {
    const char* avra_program;
    std::vector<std::string> avr_gcc_sources;
    const char* routine;
};

// Generates the table, builds the program for the target (both toolchains
// refuse a program that overruns the part's flash) holding each call to
// the routine's register promise, runs it and gives the lines it sent.
void build_and_simulate(const Target& target, const logtable::TableParams& params, const Program& program,
                        std::vector<std::string> defines, std::vector<std::string>& lines);

// Every call kept the registers that the README says the routine keeps,
// gave r1 back zero where it says so, and pushed nothing.
void expect_promise_kept(int kept, long changed, int calls);

// A target and a pair, and the names of the cases.
using Case = std::tuple<Target, logtable::TableParams>;
std::string case_name(const testing::TestParamInfo<Case>& info);
std::string name_of_target(const testing::TestParamInfo<Target>& info);

// The cell for a part of a routine's cost table in firmware/avr/README.md
// (after "<!-- ROUTINE cost -->"), by the row's label: its numbers.
std::vector<double> readme_cost_cell(const Chip& chip, const std::string& routine, const std::string& label);

// A call of a routine of two levels, as its test program sends it: "AAAA
// BBBB RRRR CC", the levels and the result in hex, and the call's cycles.
struct PairCall {
    int a;
    int b;
    int result;
    int cycles;
};

// The calls among the lines (the KEPT and END lines as parse_uart reads them).
std::vector<PairCall> pair_calls(const std::vector<std::string>& lines);

}  // namespace avrtest

#endif
