// SPDX-License-Identifier: MIT
#include "example_volume.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "logtable/inverse.hpp"
#include "logtable/level_text.hpp"

namespace avrtest {

// Reads each sent line back into its five fields and recomputes text, x and result on the host;
// one malformed line ends the check.
void expect_volume_lines(const std::vector<std::string>& sent, const logtable::TableParams& params) {
    ASSERT_FALSE(sent.empty());
    const logtable::InverseConstants constants = logtable::inverse_constants();
    for (const std::string& line : sent) {
        char text[16] = {};
        int y = 0;
        unsigned x = 0;
        int s = 0;
        int r = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%15s dB (%d): x %u, %d -> %d", text, &y, &x, &s, &r), 5) << line;
        EXPECT_EQ(std::string(text), std::string(logtable::log10text(static_cast<std::int16_t>(y)).chars.data())) << line;
        EXPECT_EQ(x, logtable::log10inverse(constants, params.db0, static_cast<std::int16_t>(y))) << line;
        // Y counts 1/256 dB, so 5120 is 20 dB: ten times db0.
        const double exact = params.db0 * std::pow(10.0, y / 5120.0);
        // The cap comes before the cast, which is undefined for a double beyond unsigned.
        EXPECT_EQ(x, static_cast<unsigned>(std::min(65535.0, std::floor(exact + 0.5)))) << line;
        // The shift rounds down where division would not: S -1 with x 1 gives -1, not 0.
        const long product = (static_cast<long>(s) * static_cast<long>(x)) >> 15;
        EXPECT_EQ(r, std::max(-32768L, std::min(32767L, product))) << line;
    }
}

}  // namespace avrtest
