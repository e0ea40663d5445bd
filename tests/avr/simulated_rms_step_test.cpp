// SPDX-License-Identifier: MIT
// meter_rms_step (firmware/avr-gcc/meter_rms_step.S) on a simulated
// ATmega328P (mul) and ATtiny4313 (shifts and adds), every shift from 0 to
// 31 (meter_rms_step_test.c): after every sample of meter_sample_sequence
// its state is meter_rms_update's on the part, and the sum of its mean
// squares and fractions is the host model's (logtable/meter.hpp) over the
// same samples; every call, through the register guard, keeps what the
// README's register table says it keeps; the fewest and most cycles of a
// call, by group of shifts, are the figures of firmware/avr-gcc/README.md
// and within the goal for the part; and so is the routine's flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/meter.hpp"
#include "meter_sequences.h"
#include "process.hpp"
#include "readme_figures.hpp"
#include "register_promise.hpp"
#include "simulated_helper.hpp"
#include "simulation.hpp"

namespace {

struct Part {
    const char* name;
    const char* core;    // simavr -m, avr-gcc -mmcu
    std::size_t column;  // in the README's table
    unsigned long goal;  // the most cycles a call may take
};

void PrintTo(const Part& part, std::ostream* out) { *out << part.name; }

std::string part_name(const testing::TestParamInfo<Part>& info) { return info.param.name; }

// The rows of the README's table: the shifts that share the code of one
// byte offset in the multiplier form.
struct Group {
    const char* label;
    int first;
    int last;
};

constexpr Group groups[] = {{"0", 0, 0}, {"1 to 8", 1, 8}, {"9 to 16", 9, 16}, {"17 to 24", 17, 24}, {"25 to 31", 25, 31}};

const char* const marker = "meter_rms_step cycles";

struct Shift {
    unsigned long fewest = 0;
    unsigned long most = 0;
    unsigned long differ = 0;
    unsigned long sum = 0;
};

// The sum, modulo 2^32, of the host model's mean square and fraction after
// each sample.
std::uint32_t model_sum(int shift) {
    logtable::MeanSquare mean_square{0, 0, static_cast<std::uint8_t>(shift)};
    meter_signal signal;
    meter_start(&signal, meter_sample_sequence);
    std::uint32_t sum = 0;
    std::int16_t sample = 0;
    while (meter_next(&signal, &sample) != 0) {
        logtable::update(mean_square, sample);
        sum += mean_square.value + logtable::packed_fraction(mean_square);
    }
    return sum;
}

class SimulatedRmsStep : public testing::TestWithParam<Part> {};

TEST_P(SimulatedRmsStep, IsTheReferenceInThePublishedCycles) {
    const Part& part = GetParam();
    if (const std::string why = avrtest::helper_tools_missing(); !why.empty()) {
        GTEST_SKIP() << why;
    }
    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    std::vector<std::string> defines =
        avrtest::promise_defines(avrtest::promise_of("meter_rms_step.S", "firmware/avr-gcc/README.md"));
    defines.emplace_back("LT_RMS_STEP");
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::run_helper_program(
        part.core,
        {std::string(AVR_TEST_DIR) + "/meter_rms_step_test.c", std::string(AVR_TEST_DIR) + "/guarded_call.S",
         firmware + "/meter_rms_step.S", firmware + "/meter_rms.c", firmware + "/log10power.S"},
        defines, dir, lines));
    ASSERT_EQ(lines.size(), 34u) << "32 shifts, GUARD and END";
    EXPECT_EQ(lines[32], "GUARD 0000") << "calls that changed a register the README says is kept, or the stack";
    EXPECT_EQ(lines[33], "END 20");

    std::vector<Shift> shifts(32);
    for (int k = 0; k < 32; ++k) {
        Shift& s = shifts[static_cast<std::size_t>(k)];
        unsigned number = 99;
        ASSERT_EQ(std::sscanf(lines[static_cast<std::size_t>(k)].c_str(), "SHIFT %2x %4lx %4lx %4lx %8lx", &number,
                              &s.fewest, &s.most, &s.differ, &s.sum),
                  5)
            << lines[static_cast<std::size_t>(k)];
        ASSERT_EQ(number, static_cast<unsigned>(k));
        EXPECT_EQ(s.differ, 0u) << "shift " << k << ": samples after which meter_rms_update gave another mean square";
        EXPECT_EQ(s.sum, model_sum(k)) << "shift " << k << ": the mean squares against the host model";
        EXPECT_LE(s.most, part.goal) << "shift " << k;
    }
    const std::string readme = avrtest::readme("firmware/avr-gcc/README.md");
    for (const Group& g : groups) {
        unsigned long fewest = 0xFFFF;
        unsigned long most = 0;
        for (int k = g.first; k <= g.last; ++k) {
            fewest = std::min(fewest, shifts[static_cast<std::size_t>(k)].fewest);
            most = std::max(most, shifts[static_cast<std::size_t>(k)].most);
        }
        const auto cells = avrtest::table_row(readme, marker, g.label);
        ASSERT_GT(cells.size(), part.column) << "no row " << g.label << " after <!-- " << marker << " -->";
        const std::vector<double> measured =
            fewest == most ? std::vector<double>{double(fewest)} : std::vector<double>{double(fewest), double(most)};
        EXPECT_EQ(avrtest::numbers_in(cells[part.column]), measured) << "shifts " << g.label;
    }
    const auto flash = avrtest::table_row(readme, marker, "flash, bytes");
    ASSERT_GT(flash.size(), part.column) << "no flash row after <!-- " << marker << " -->";
    EXPECT_EQ(avrtest::numbers_in(flash[part.column]), std::vector<double>{double(avrtest::firmware_bytes(part.core, "meter_rms_step.S", dir))});
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedRmsStep,
                         testing::Values(Part{"ATmega328P", "atmega328p", 1, 80}, Part{"ATtiny4313", "attiny4313", 2, 250}),
                         part_name);

}  // namespace
