// SPDX-License-Identifier: MIT
// The tone of quarter_sine.h on the host: its table (TONE_TABLE) and the
// same samples for the same phase.
#ifndef LOGTABLE_TESTS_AVR_QUARTER_SINE_HPP
#define LOGTABLE_TESTS_AVR_QUARTER_SINE_HPP

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace avrtest {

inline std::vector<std::int16_t> quarter_wave() {
    std::vector<std::int16_t> table;
    const double pi = std::acos(-1.0);
    for (int i = 0; i <= 256; ++i) {
        table.push_back(static_cast<std::int16_t>(std::lround(32767 * std::sin(pi / 2 * i / 256))));
    }
    return table;
}

// "TONE_TABLE=...", the define of the programs.
inline std::string tone_table_define() {
    std::string define = "TONE_TABLE=";
    for (const std::int16_t v : quarter_wave()) {
        define += std::to_string(v) + ",";
    }
    return define;
}

inline std::int16_t sine(const std::vector<std::int16_t>& q, std::uint32_t phase) {
    const unsigned quarter = phase >> 30;
    std::uint32_t at = (phase >> 14) & 0xFFFFU;
    if ((quarter & 1U) != 0) {
        at = 65536U - at;
    }
    const std::uint32_t i = at >> 8;
    int s = q[i];
    if (i < 256) {
        s += ((q[i + 1] - s) * static_cast<int>(at & 0xFF)) >> 8;
    }
    return static_cast<std::int16_t>((quarter & 2U) != 0 ? -s : s);
}

}  // namespace avrtest

#endif
