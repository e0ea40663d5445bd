// SPDX-License-Identifier: MIT
#include "logtable/level_sum.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "log10sum_of.h"

namespace logtable {

static_assert(sum_end == LOG10SUM_END && sum_entries == LOG10SUM_ENTRIES);

namespace {

// F(d) in units of 1/256 dB.
double level_gain(int d) {
    const double k = std::log(10.0) / 2560.0;  // per unit of d
    return std::log1p(std::exp(-k * d)) / k;
}

struct Line {
    int whole;  // A
    int c;
    int fall;  // D
};

// How well a line serves its 128 d: the worst error, then the d whose sum
// is not the nearest; not usable where some sum would fall below the
// larger level.
struct Fit {
    double worst;
    int missed;
    bool usable;
};

constexpr int line_d = 1 << sum_step_shift;

Fit fit_of(const Line& line, const std::array<double, line_d>& exact) {
    Fit fit{0, 0, true};
    for (int t = 0; t < line_d; ++t) {
        const int gain = line.whole - ((line.fall * t + line.c) >> 8);
        const double f = exact[static_cast<std::size_t>(t)];
        fit.worst = std::max(fit.worst, std::fabs(gain - f));
        fit.missed += gain != static_cast<int>(std::floor(f + 0.5)) ? 1 : 0;
        fit.usable = fit.usable && gain >= 0;
    }
    return fit;
}

// Below three quarters of a unit the worst error is good enough, and the
// count of sums that are not the nearest decides.
bool better(const Fit& a, const Fit& b) {
    const double good_enough = 0.75;
    const double wa = std::max(a.worst, good_enough);
    const double wb = std::max(b.worst, good_enough);
    if (wa != wb) {
        return wa < wb;
    }
    if (a.missed != b.missed) {
        return a.missed < b.missed;
    }
    return a.worst < b.worst;
}

Line best_line(int i) {
    std::array<double, line_d> exact{};
    for (int t = 0; t < line_d; ++t) {
        exact[static_cast<std::size_t>(t)] = level_gain(i * line_d + t);
    }
    const int near_fall = static_cast<int>(2.0 * (exact[0] - level_gain((i + 1) * line_d)));
    const int first = static_cast<int>(exact[0]);
    Line best{0, 0, 0};
    Fit best_fit{1e9, line_d, false};
    for (int fall = std::max(0, near_fall - 3); fall <= std::min(255, near_fall + 3); ++fall) {
        for (int whole = std::max(0, first - 1); whole <= first + 2; ++whole) {
            for (int c = whole >> 8; c < 256; c += 4) {
                const Line line{whole, c, fall};
                // Two equal levels give the nearest sum.
                if (i == 0 && whole - (c >> 8) != static_cast<int>(std::floor(exact[0] + 0.5))) {
                    continue;
                }
                const Fit fit = fit_of(line, exact);
                if (fit.usable && better(fit, best_fit)) {
                    best = line;
                    best_fit = fit;
                }
            }
        }
    }
    return best;
}

// Four lines of three bytes to a row.
std::string rows_of(const SumTable& table, const char* begin, const char* end) {
    std::string text;
    char line[64];
    for (std::size_t i = 0; i < table.size(); i += 3) {
        if (i % 12 == 0) {
            text += begin;
        }
        std::snprintf(line, sizeof line, "%s%u, %u, %u", i % 12 == 0 ? "" : ", ", table[i], table[i + 1], table[i + 2]);
        text += line;
        if (i % 12 == 9 || i + 3 == table.size()) {
            text += end;
        }
    }
    return text;
}

}  // namespace

SumTable sum_table() {
    SumTable table{};
    for (int i = 0; i < sum_entries; ++i) {
        const Line line = best_line(i);
        const std::size_t at = std::size_t{3} * static_cast<std::size_t>(i);
        table[at] = static_cast<std::uint8_t>(line.whole & 255);
        table[at + 1] = static_cast<std::uint8_t>(line.c);
        table[at + 2] = static_cast<std::uint8_t>(line.fall);
    }
    return table;
}

std::string sum_table_source(const SumTable& table) { return rows_of(table, "\t.byte\t", "\n"); }

std::string sum_table_c_source(const SumTable& table) {
    return "static const uint8_t log10sum_table[3 * LOG10SUM_ENTRIES] = {\n" + rows_of(table, "    ", ",\n") + "};\n";
}

std::int16_t log10sum(const SumTable& table, std::int16_t a, std::int16_t b) {
    return log10sum_of(table.data(), a, b);
}

}  // namespace logtable
