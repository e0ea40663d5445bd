// SPDX-License-Identifier: MIT
// The mean squares at low levels on a simulated ATmega328P and ATtiny4313
// (rms_bias_test.c), at 8 kHz: meter_rms_step at shifts 10 and 13 and
// meter_rms_tc_update with F and S, fed near-Gaussian noise 80 dB below
// full scale, noise of about one code of a 10-bit ADC (code << 6) and
// a sine 80 dB below full scale (rms_signals.h), from silence. Averaged over
// 32,768 samples after 8 time constants, the reading is within the
// figure of firmware/avr-gcc/README.md's table of the readings' promises
// (0.1 dB) of the exact mean square of the same samples, and it is the host model's
// (logtable/meter.hpp) to the last bit. After a full-scale tone of 8 time
// constants, each 10 dB of the first 70 of the fall takes the samples of
// the time constant's rate, within the table's 10 %, and the same samples as on the
// host model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/meter.hpp"
#include "process.hpp"
#include "readme_figures.hpp"
#include "rms_signals.h"
#include "simulated_helper.hpp"
#include "simulation.hpp"

namespace {

using avrtest::Part;
using avrtest::part_name;

enum Kind { step_reading, tc_reading, step_fall, tc_fall };

bool weighted(int kind) { return kind == tc_reading || kind == tc_fall; }
bool fall(int kind) { return kind == step_fall || kind == tc_fall; }

constexpr double rate = 8000;

struct Case {
    const char* name;
    int kind;
    std::uint8_t shape;
    std::uint16_t gain;
    std::uint8_t bits;
    std::uint8_t step;
    std::uint16_t coefficient;  // of meter_rms_tc (logtable::weight_for)
    std::uint8_t shift;
    std::uint32_t settle;
    std::uint32_t window;
};

// F and S at 8 kHz: 33538 / 2^(16 + 9) and 33552 / 2^(16 + 12), the
// weights of firmware/avr-gcc/README.md, which meter_tc_test holds to the
// time constants.
const Case cases[] = {
    {"shift 10, noise -80 dBFS", step_reading, RMS_NOISE, 4, 12, 1, 0, 10, 8 << 10, 32768},
    {"shift 10, noise of one ADC code", step_reading, RMS_NOISE, 20, 16, 64, 0, 10, 8 << 10, 32768},
    {"shift 10, sine -80 dBFS", step_reading, RMS_SINE, 7, 16, 1, 0, 10, 8 << 10, 32768},
    {"shift 13, noise -80 dBFS", step_reading, RMS_NOISE, 4, 12, 1, 0, 13, 8 << 13, 32768},
    {"shift 13, noise of one ADC code", step_reading, RMS_NOISE, 20, 16, 64, 0, 13, 8 << 13, 32768},
    {"F, noise -80 dBFS", tc_reading, RMS_NOISE, 4, 12, 1, 33538, 9, 8000, 32768},
    {"F, noise of one ADC code", tc_reading, RMS_NOISE, 20, 16, 64, 33538, 9, 8000, 32768},
    {"S, noise of one ADC code", tc_reading, RMS_NOISE, 20, 16, 64, 33552, 12, 64000, 32768},
    {"shift 10, fall", step_fall, RMS_SINE, 2, 1, 1, 0, 10, 8 << 10, 0},
    {"F, fall", tc_fall, RMS_SINE, 2, 1, 1, 33538, 9, 8000, 0},
};

struct Result {
    unsigned long long sum = 0;  // modulo 2^32, as the part sums
    unsigned long mean_square = 0;
    std::vector<unsigned long> crossings;  // falls
};

// The run of rms_bias_test.c on the host model, and the exact mean square
// of the window's samples.
Result model_of(const Case& c, double& exact) {
    logtable::MeanSquare plain{0, 0, c.shift};
    logtable::WeightedMeanSquare tc_meter{0, 0, c.coefficient, c.shift};
    const bool tc = weighted(c.kind);
    const auto update = [&](std::int16_t sample) {
        if (tc) {
            logtable::update(tc_meter, sample);
            return tc_meter.value;
        }
        logtable::update(plain, sample);
        return plain.value;
    };
    rms_signal signal;
    rms_signal_start(&signal, c.shape, c.gain, c.bits, c.step);
    Result r;
    for (std::uint32_t n = 0; n < c.settle; ++n) {
        r.mean_square = update(rms_next(&signal));
    }
    double squares = 0;
    for (std::uint32_t n = 0; n < c.window; ++n) {
        const std::int16_t sample = rms_next(&signal);
        squares += static_cast<double>(sample) * sample;
        r.mean_square = update(sample);
        r.sum = (r.sum + r.mean_square) & 0xFFFFFFFFULL;
    }
    exact = c.window > 0 ? squares / c.window : 0;
    if (fall(c.kind)) {
        unsigned long below = r.mean_square;
        unsigned long value = r.mean_square;
        unsigned long n = 0;
        for (int j = 1; j <= 7; ++j) {
            below /= 10;
            while (value > below) {
                value = update(0);
                ++n;
            }
            r.crossings.push_back(n);
        }
    }
    return r;
}

// The cases of one program: meter_rms_step's, or meter_rms_tc's.
std::vector<Case> cases_of(bool tc) {
    std::vector<Case> chosen;
    for (const Case& c : cases) {
        if (weighted(c.kind) == tc) {
            chosen.push_back(c);
        }
    }
    return chosen;
}

std::string cases_define(const std::vector<Case>& chosen) {
    std::string list = "RMS_CASES=";
    for (const Case& c : chosen) {
        list += "{" + std::to_string(fall(c.kind) ? 1 : 0) + "," + std::to_string(c.shape) + "," +
                std::to_string(c.gain) + "u," + std::to_string(c.bits) + "," + std::to_string(c.step) + "," +
                std::to_string(c.coefficient) + "u," + std::to_string(c.shift) + "," + std::to_string(c.settle) +
                "ul," + std::to_string(c.window) + "ul},";
    }
    return list;
}

// The README's figure for a row of its table of the readings' promises.
double promised(const char* row) {
    const auto cells =
        avrtest::table_row(avrtest::readme("firmware/avr-gcc/README.md"), "mean square readings", row);
    const std::vector<double> numbers = cells.size() == 3 ? avrtest::numbers_in(cells[2]) : std::vector<double>{};
    EXPECT_EQ(numbers.size(), 1u) << "no figure in the row " << row << " after <!-- mean square readings -->";
    return numbers.empty() ? 0 : numbers[0];
}

// The line of case c, the index-th of its program, against the host model
// and the exact mean square, or the time constant's rate, within the
// README's figures.
void expect_case(const Part& part, const Case& c, const std::string& line, std::size_t index) {
    double exact = 0;
    const Result model = model_of(c, exact);
    unsigned number = 99;
    Result r;
    if (!fall(c.kind)) {
        unsigned long sum = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "CASE %2x %8lx %8lx", &number, &sum, &r.mean_square), 3) << line;
        ASSERT_LT(static_cast<double>(model.mean_square) * c.window, 4294967296.0) << c.name << ": a sum beyond 32 bits";
        EXPECT_EQ(sum, model.sum) << c.name << ": the mean squares against the host model";
        EXPECT_EQ(r.mean_square, model.mean_square) << c.name;
        const double error = 10 * std::log10(static_cast<double>(sum) / c.window / exact);
        EXPECT_LE(std::fabs(error), promised("reading")) << c.name;
        std::printf("%s %s: %+.3f dB (exact mean square %.2f)\n", part.name, c.name, error, exact);
    } else {
        unsigned long t[7] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "FALL %2x %8lx %8lx %8lx %8lx %8lx %8lx %8lx %8lx", &number,
                              &r.mean_square, &t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6]),
                  9)
            << line;
        EXPECT_EQ(r.mean_square, model.mean_square) << c.name;
        const double weight = weighted(c.kind) ? std::ldexp(c.coefficient, -(16 + c.shift)) : std::ldexp(1.0, -c.shift);
        const double expected = -10 * std::log10(1 - weight) * rate;
        std::string shown;
        unsigned long before = 0;
        for (std::size_t j = 0; j < 7; ++j) {
            EXPECT_EQ(t[j], model.crossings[j]) << c.name << ", " << 10 * (j + 1) << " dB";
            const double measured = 10 * rate / static_cast<double>(t[j] - before);
            EXPECT_NEAR(measured / expected, 1.0, promised("fall") / 100) << c.name << ", " << 10 * j << " to " << 10 * (j + 1) << " dB";
            char figure[16];
            std::snprintf(figure, sizeof figure, " %.2f", measured);
            shown += figure;
            before = t[j];
        }
        std::printf("%s %s: %.2f dB/s expected, each 10 dB:%s\n", part.name, c.name, expected, shown.c_str());
    }
    EXPECT_EQ(number, index);
}

class SimulatedRmsBias : public testing::TestWithParam<Part> {};

TEST_P(SimulatedRmsBias, ReadsTheExactMeanSquareAndFallsAtTheTimeConstantsRate) {
    const Part& part = GetParam();
    if (!avrtest::avr_gcc_and_simavr_present()) {
        GTEST_SKIP() << "avr-gcc or simavr is not installed";
    }
    for (const bool tc : {false, true}) {
        const std::vector<Case> chosen = cases_of(tc);
        const testsupport::ScratchDir dir;
        const std::string firmware = AVR_GCC_FIRMWARE_DIR;
        const std::string program = std::string(AVR_TEST_DIR) + "/rms_bias_test.c";
        const std::vector<std::string> sources =
            tc ? std::vector<std::string>{program, firmware + "/meter_rms_tc.c", firmware + "/log10power.S"}
               : std::vector<std::string>{program, firmware + "/meter_rms_step.S", firmware + "/meter_rms.c",
                                          firmware + "/log10power.S"};
        std::vector<std::string> defines{cases_define(chosen)};
        if (tc) {
            defines.emplace_back("RMS_WEIGHTED");
        }
        std::vector<std::string> lines;
        ASSERT_NO_FATAL_FAILURE(avrtest::run_helper_program(part.core, sources, defines, dir, lines));
        ASSERT_EQ(lines.size(), chosen.size() + 1);
        EXPECT_EQ(lines.back(), "END");
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            expect_case(part, chosen[i], lines[i], i);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Parts, SimulatedRmsBias,
                         testing::ValuesIn(avrtest::parts), part_name);

}  // namespace
