// SPDX-License-Identifier: MIT
// The time constants of the weighted mean square (meter_rms_tc's host
// model): the weight that weight_for gives for the F and S weightings,
// 125 ms and 1 s, at every whole kHz from 1 to 40 keeps the time constant
// within 5 %; a step from silence follows the exact exponential
// A^2 (1 - (1 - w)^n) to within a unit, crosses 1 - 1/e of A^2 within 5 %
// of the time constant, and ends on A^2 exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "logtable/meter.hpp"

namespace {

struct Weighting {
    const char* name;
    double seconds;
};

constexpr Weighting weightings[] = {{"F", 0.125}, {"S", 1.0}};

double weight_of(const logtable::MeanSquareWeight& w) { return std::ldexp(w.coefficient, -(16 + w.shift)); }

TEST(WeightFor, KeepsTheTimeConstantWithinFivePercentFromOneToFortyKilohertz) {
    for (const Weighting& weighting : weightings) {
        for (int khz = 1; khz <= 40; ++khz) {
            const double rate = 1000.0 * khz;
            const logtable::MeanSquareWeight w = logtable::weight_for(rate, weighting.seconds);
            ASSERT_GE(w.coefficient, 1) << weighting.name << " at " << khz << " kHz";
            const double seconds = -1.0 / (rate * std::log1p(-weight_of(w)));
            EXPECT_NEAR(seconds / weighting.seconds, 1.0, 0.05) << weighting.name << " at " << khz << " kHz";
            // The coefficient uses the 16 bits: the largest shift was taken.
            if (w.shift < 15) {
                EXPECT_GE(w.coefficient, 32768) << weighting.name << " at " << khz << " kHz";
            }
        }
    }
}

struct StepCase {
    const char* name;
    double rate;
    double seconds;
};

class WeightedStep : public testing::TestWithParam<StepCase> {};

TEST_P(WeightedStep, FollowsTheExponentialAndEndsOnTheSquare) {
    const StepCase& c = GetParam();
    const logtable::MeanSquareWeight w = logtable::weight_for(c.rate, c.seconds);
    const double weight = weight_of(w);
    logtable::WeightedMeanSquare mean_square{0, 0, w.coefficient, w.shift};
    const std::int16_t amplitude = -32768;  // full scale, the largest square
    const double square = 32768.0 * 32768.0;
    // The exponential is within a unit of A^2 after ln(2^30) = 21 time
    // constants; the mean square reaches it less than one more later.
    const long samples = std::lround(23 * c.rate * c.seconds);
    long crossed = -1;
    double worst = 0;
    for (long n = 1; n <= samples; ++n) {
        logtable::update(mean_square, amplitude);
        const double exact = square * -std::expm1(static_cast<double>(n) * std::log1p(-weight));
        worst = std::max(worst, std::fabs(static_cast<double>(mean_square.value) - exact));
        if (crossed < 0 && mean_square.value >= square * -std::expm1(-1.0)) {
            crossed = n;
        }
    }
    // Each step keeps the fraction that the mean square's units leave,
    // so the mean square plus that fraction is the exponential's to within
    // the fraction itself, less than a unit.
    EXPECT_LT(worst, 1.0);
    EXPECT_NEAR(static_cast<double>(crossed) / c.rate / c.seconds, 1.0, 0.05) << "samples to 1 - 1/e: " << crossed;
    EXPECT_EQ(mean_square.value, 1U << 30);
}

std::string step_name(const testing::TestParamInfo<StepCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Weightings, WeightedStep,
                         testing::Values(StepCase{"F_8kHz", 8000, 0.125}, StepCase{"F_16kHz", 16000, 0.125},
                                         StepCase{"F_40kHz", 40000, 0.125}, StepCase{"S_8kHz", 8000, 1.0},
                                         StepCase{"S_16kHz", 16000, 1.0}, StepCase{"S_40kHz", 40000, 1.0},
                                         StepCase{"F_1kHz", 1000, 0.125}),
                         step_name);

}  // namespace
