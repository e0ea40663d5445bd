// SPDX-License-Identifier: MIT
// meter_vu (firmware/avr-gcc) on a simulated ATmega328P and ATtiny4313
// (meter_vu_test.c): with the coefficients of logtable::vu_weights_for at
// 50, 98.7, 200 and 1000 ticks a second, from rest, a step of a magnitude
// (full scale; the mean magnitude of a sine 6 dB below it, 2/pi of 16384;
// that of one 30 dB below; 1) for 3 s and as long of 0. Each case's first
// tick at 99 % of the magnitude, its highest reading, the sum of its
// readings, its position and last reading at the end are the host
// model's (logtable/vu.hpp); the step reaches 99 % in 300 ms ± 10 % where
// the reading is large enough to show it; the cycles of an update and the
// flash are the figures of firmware/avr-gcc/README.md for the avr-gcc
// installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "logtable/vu.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "simulation.hpp"

namespace {

struct Part {
    const char* name;
    const char* core;
    std::size_t column;  // in the README's table of the helpers' cost
};

void PrintTo(const Part& part, std::ostream* out) { *out << part.name; }

std::string part_name(const testing::TestParamInfo<Part>& info) { return info.param.name; }

struct Case {
    double ticks_per_second;
    logtable::VuWeights weights;
    std::uint16_t magnitude;
    std::uint16_t ticks;
};

std::vector<Case> cases() {
    std::vector<Case> all;
    for (const double rate : {50.0, 9474.0 / 96, 200.0, 1000.0}) {
        for (const std::uint16_t magnitude : {std::uint16_t{32768}, std::uint16_t{10430}, std::uint16_t{330}, std::uint16_t{1}}) {
            all.push_back({rate, logtable::vu_weights_for(rate), magnitude, static_cast<std::uint16_t>(std::lround(3 * rate))});
        }
    }
    return all;
}

struct Result {
    unsigned long reached = 0;
    unsigned long highest = 0;
    unsigned long sum = 0;
    unsigned long position = 0;
    unsigned long last = 0;
};

bool operator==(const Result& a, const Result& b) {
    return a.reached == b.reached && a.highest == b.highest && a.sum == b.sum && a.position == b.position && a.last == b.last;
}

std::ostream& operator<<(std::ostream& out, const Result& r) {
    return out << "reached " << r.reached << ", highest " << r.highest << ", sum " << r.sum << ", position " << r.position
               << ", last " << r.last;
}

Result model_of(const Case& c) {
    logtable::VuNeedle needle{0, 0, c.weights.k_position, c.weights.k_velocity};
    const std::uint32_t threshold = (std::uint32_t{c.magnitude} * 99 + 99) / 100;
    Result r;
    std::uint32_t sum = 0;
    for (unsigned n = 1; n <= 2u * c.ticks; ++n) {
        const std::uint16_t reading = logtable::update(needle, n <= c.ticks ? c.magnitude : 0);
        sum += reading;
        r.highest = std::max<unsigned long>(r.highest, reading);
        r.last = reading;
        if (r.reached == 0 && reading >= threshold) {
            r.reached = n;
        }
    }
    r.sum = sum;
    r.position = static_cast<std::uint32_t>(needle.position);
    return r;
}

long flash_of(const std::string& core, const testsupport::ScratchDir& dir) {
    const auto compiled = testsupport::run_process(
        {"avr-gcc", "-mmcu=" + core, "-Os", "-c", "-o", "vu.o", std::string(AVR_GCC_FIRMWARE_DIR) + "/meter_vu.c"}, dir.path());
    EXPECT_EQ(compiled.exit_status, 0) << avrtest::describe(compiled);
    const auto sized = testsupport::run_process({"avr-size", "vu.o"}, dir.path());
    std::istringstream table(sized.out);
    std::string head;
    std::getline(table, head);
    long text = -1;
    table >> text;
    return text;
}

class SimulatedVu : public testing::TestWithParam<Part> {};

TEST_P(SimulatedVu, MovesAsTheModelDoes) {
    const Part& part = GetParam();
    if (!avrtest::avr_gcc_and_simavr_present() || !testsupport::on_path("avr-size")) {
        GTEST_SKIP() << "avr-gcc, avr-size or simavr is not installed";
    }
    const std::vector<Case> all = cases();
    std::string list = "VU_CASES=";
    for (const Case& c : all) {
        list += "{" + std::to_string(c.weights.k_position) + "u," + std::to_string(c.weights.k_velocity) + "u," +
                std::to_string(c.magnitude) + "u," + std::to_string(c.ticks) + "u},";
    }
    const testsupport::ScratchDir dir;
    const std::string firmware = AVR_GCC_FIRMWARE_DIR;
    ASSERT_NO_FATAL_FAILURE(avrtest::generate_c_header(*logtable::make_params(32768, 65535), dir));
    ASSERT_NO_FATAL_FAILURE(avrtest::build_with_avr_gcc(
        part.core, {std::string(AVR_TEST_DIR) + "/meter_vu_test.c", firmware + "/meter_vu.c"}, dir, {list}));
    std::vector<std::string> lines;
    ASSERT_NO_FATAL_FAILURE(avrtest::simulate(part.core, dir, lines, "program.elf"));
    ASSERT_EQ(lines.size(), all.size() + 1);
    EXPECT_EQ(lines.back(), "END");

    unsigned long fewest = 0xFFFF;
    unsigned long most = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Case& c = all[i];
        Result r;
        unsigned number = 99;
        unsigned long least = 0;
        unsigned long largest = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "CASE %2x %4lx %4lx %8lx %8lx %4lx %4lx %4lx", &number, &r.reached,
                              &r.highest, &r.sum, &r.position, &r.last, &least, &largest),
                  8)
            << lines[i];
        const std::string name = std::to_string(c.magnitude) + " at " + std::to_string(c.ticks_per_second) + " ticks a second";
        EXPECT_EQ(number, i);
        EXPECT_EQ(r, model_of(c)) << name;
        EXPECT_EQ(r.last, 0u) << name << ": silence reads 0";
        if (c.magnitude >= 330) {
            EXPECT_NEAR(static_cast<double>(r.reached) / c.ticks_per_second, 0.300, 0.030) << name << ": seconds to 99 %";
        }
        fewest = std::min(fewest, least);
        most = std::max(most, largest);
    }
    const std::string readme = avrtest::readme("firmware/avr-gcc/README.md");
    const std::string marker = "meter helpers: avr-gcc " + avrtest::avr_gcc_version();
    const auto cycles = avrtest::table_row(readme, marker, "`meter_vu_update`, cycles (50 to 1000 ticks a second)");
    const auto flash = avrtest::table_row(readme, marker, "`meter_vu.c`, flash");
    if (cycles.empty() || flash.empty()) {
        std::printf("avr-gcc %s, for which the README gives no figures: %lu to %lu cycles, %ld bytes\n",
                    avrtest::avr_gcc_version().c_str(), fewest, most, flash_of(part.core, dir));
        return;
    }
    ASSERT_GT(cycles.size(), part.column);
    ASSERT_GT(flash.size(), part.column);
    EXPECT_EQ(avrtest::numbers_in(cycles[part.column]), (std::vector<double>{double(fewest), double(most)}));
    EXPECT_EQ(avrtest::numbers_in(flash[part.column]), std::vector<double>{double(flash_of(part.core, dir))});
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedVu,
                         testing::Values(Part{"ATmega328P", "atmega328p", 1}, Part{"ATtiny4313", "attiny4313", 2}),
                         part_name);

}  // namespace
