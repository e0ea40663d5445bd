// SPDX-License-Identifier: MIT
#include "logtable/level_sum.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

namespace logtable {

std::array<std::uint16_t, sum_entries> sum_table() {
    std::array<std::uint16_t, sum_entries> table{};
    const double k = std::log(10.0) / 2560.0;  // per unit of d
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double f = std::log1p(std::exp(-k * static_cast<double>(i << sum_step_shift))) / k;
        table[i] = static_cast<std::uint16_t>(std::lround(4.0 * f) + 2);
    }
    return table;
}

std::string sum_table_source(const std::array<std::uint16_t, sum_entries>& table) {
    std::string text;
    char number[16];
    for (std::size_t i = 0; i < table.size(); i += 8) {
        text += "\t.word\t";
        for (std::size_t k = i; k < std::min(i + 8, table.size()); ++k) {
            std::snprintf(number, sizeof number, "%s%u", k == i ? "" : ", ", table[k]);
            text += number;
        }
        text += "\n";
    }
    return text;
}

std::int16_t log10sum(const std::array<std::uint16_t, sum_entries>& table, std::int16_t a, std::int16_t b) {
    const int m = std::max(a, b);
    const int o = std::min(a, b);
    const int d = m - o;
    if (o == -32768 || d >= sum_end) {
        return static_cast<std::int16_t>(m);
    }
    const auto i = static_cast<std::size_t>(d >> sum_step_shift);
    const int t = d & ((1 << sum_step_shift) - 1);
    const int e0 = table[i];
    const int step = e0 - table[i + 1];
    const int q = e0 - ((step * 4 * t + 128) >> 8);
    return static_cast<std::int16_t>(std::min(m + (q >> 2), 32767));
}

}  // namespace logtable
