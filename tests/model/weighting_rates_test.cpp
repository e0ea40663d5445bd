// SPDX-License-Identifier: MIT
// firmware/avr-gcc/meter_weighting_rates.h is what
// tools/weighting_coefficients writes: a coefficient changed by hand, or a
// design changed without writing the header again, fails here
// (build/tools/weighting_coefficients/weighting_coefficients >
// firmware/avr-gcc/meter_weighting_rates.h writes it).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "header.hpp"

namespace {

TEST(WeightingRates, AreWhatTheGeneratorWrites) {
    std::ifstream in(std::string(LOGTABLE_SOURCE_DIR) + "/firmware/avr-gcc/meter_weighting_rates.h", std::ios::binary);
    ASSERT_TRUE(in) << "no meter_weighting_rates.h";
    std::ostringstream held;
    held << in.rdbuf();
    EXPECT_EQ(held.str(), weighting_coefficients::rates_header(weighting_coefficients::common_rates()));
}

}  // namespace
