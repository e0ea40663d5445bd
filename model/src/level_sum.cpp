// SPDX-License-Identifier: MIT
#include "logtable/level_sum.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "log10sum_of.h"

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

std::string sum_table_c_source(const std::array<std::uint16_t, sum_entries>& table) {
    std::string text = "static const uint16_t log10sum_table[LOG10SUM_ENTRIES] = {\n";
    char number[16];
    for (std::size_t i = 0; i < table.size(); i += 8) {
        text += "   ";
        for (std::size_t k = i; k < std::min(i + 8, table.size()); ++k) {
            std::snprintf(number, sizeof number, " %uU,", table[k]);
            text += number;
        }
        text += "\n";
    }
    return text + "};\n";
}

std::int16_t log10sum(const std::array<std::uint16_t, sum_entries>& table, std::int16_t a, std::int16_t b) {
    return log10sum_of(table.data(), a, b);
}

}  // namespace logtable
