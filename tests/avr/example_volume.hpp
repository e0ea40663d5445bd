// SPDX-License-Identifier: MIT
// The lines of the Arduino library's Volume sketch against the host
// models and the exact level.
#ifndef LOGTABLE_TESTS_AVR_EXAMPLE_VOLUME_HPP
#define LOGTABLE_TESTS_AVR_EXAMPLE_VOLUME_HPP

#include <string>
#include <vector>

#include "logtable/segment_plan.hpp"

namespace avrtest {

// The Volume sketch's lines, "TEXT dB (Y): x X, S -> R": the text of the
// setting Y, its x from log10inverse (the host model, and the exact
// db0 * 10^(Y / 5120) rounded to nearest), and S scaled by it, (S * X) /
// 32768 rounded down and held within 16 bits.
void expect_volume_lines(const std::vector<std::string>& sent, const logtable::TableParams& params);

}  // namespace avrtest

#endif
