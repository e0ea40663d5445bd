// SPDX-License-Identifier: MIT
#include "search.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <thread>

#include "logtable/lookup.hpp"

namespace precise_constants {
namespace {

// Both ends are included in the search; the upper one also sizes the table of exact levels, so it
// may not fall below the largest last_x in ways().
constexpr int db0_first = logtable::param_min;
constexpr int db0_last = logtable::param_max;

// Table 1 holds x = 64 + 16 i and table 2 x = 1280 + 256 i: the entry of
// x << shift (in 8192..16383) is its high byte less 4, that of 128x is
// x / 2 less 5, that of 256x is x less 5.
constexpr int table1_first_index = logtable::log10rr0 / logtable::log10rs1;  // 4
constexpr int table2_first_index = logtable::log10rr1 / logtable::table2_step;  // 5

// The level of x along the way without its constant.
int level_without_constant(const logtable::LookupTables& tables, const Way& way, int x) {
    const auto entry = [&](int table, int index) {
        return static_cast<int>(tables.entries[static_cast<std::size_t>(table)][static_cast<std::size_t>(index)]);
    };
    // Linear interpolation with t in 256ths of a step. It also reads entry index + 1, even when t
    // is 0. A rounding of 128 rounds to the nearest unit, 0 rounds down.
    const auto between = [&](int table, int index, int t) {
        const int e0 = entry(table, index);
        return e0 + (((entry(table, index + 1) - e0) * t + way.rounding) >> 8);
    };
    switch (way.read) {
        case Read::table0_entry: return entry(0, x);
        case Read::table1_entry: return entry(1, x - table1_first_index);
        case Read::table2_entry: return entry(2, x - table2_first_index);
        // For x = 5000 and shift 1, shifted is 10000: high byte 39 gives index 35, low byte 16
        // gives t, so the level lies 16/256 of the way from entry 35 to 36.
        case Read::table1_shifted: {
            const int shifted = x << way.shift;
            return between(1, (shifted >> 8) - table1_first_index, shifted & 0xFF);
        }
        // An odd x falls midway between two entries: 129 gives index 59 and t = 128. An even x
        // gives t = 0 and thus the entry itself.
        case Read::table2_halfway: return between(2, (x >> 1) - table2_first_index, (x & 1) << 7);
    }
    return 0;
}

// Starts out empty, with the infinities reversed, so that the first error replaces both ends and
// merging a Range that saw no db0 changes nothing.
struct Range {
    long double lowest = HUGE_VALL;
    long double highest = -HUGE_VALL;
};

// The errors of every way, for the db0 that the shared counter hands out.
void scan(std::atomic<int>& next_db0, const std::vector<long double>& exact, std::vector<Range>& ranges) {
    const std::vector<Way>& all = ways();
    // The atomic increment gives each db0 to exactly one thread, and a thread stops at its first
    // value past the end.
    for (int db0 = next_db0++; db0 <= db0_last; db0 = next_db0++) {
        const logtable::LookupTables tables = logtable::make_lookup_tables(*logtable::make_params(db0, db0_last));
        const long double level_of_db0 = exact[static_cast<std::size_t>(db0)];
        for (std::size_t w = 0; w < all.size(); ++w) {
            Range& range = ranges[w];
            for (int x = all[w].first_x; x <= all[w].last_x; ++x) {
                // Positive where the level is too high, so the constant that corrects it is added.
                const long double error =
                    level_without_constant(tables, all[w], x) - (exact[static_cast<std::size_t>(x)] - level_of_db0);
                range.lowest = std::min(range.lowest, error);
                range.highest = std::max(range.highest, error);
            }
        }
    }
}

// Adding a constant shifts all errors alike, so the largest magnitude is at one of the two ends.
long double worst_with(const Range& range, int constant) {
    return std::max(std::fabs(range.lowest + constant), std::fabs(range.highest + constant));
}

}  // namespace

// The order matters: scan and search pair ways with ranges by index. In the table1_shifted rows,
// first_x to last_x must keep x << shift within 8192..16383.
const std::vector<Way>& ways() {
    static const std::vector<Way> all = {
        {"LP_E0", Read::table0_entry, 0, 0, 1, 31},
        {"LP_E1", Read::table1_entry, 0, 0, 32, 63},
        {"LP_E2", Read::table2_entry, 0, 0, 32, 255},
        {"LP_C1", Read::table1_shifted, 1, 0, 4096, 8191},
        {"LP_C2", Read::table1_shifted, 2, 0, 2048, 4095},
        {"LP_C3", Read::table1_shifted, 3, 0, 1024, 2047},
        {"", Read::table1_shifted, 4, 128, 512, 1023},
        {"LP_C5", Read::table1_shifted, 5, 0, 256, 511},
        {"LP_C6", Read::table1_shifted, 6, 0, 128, 255},
        {"LP_C7", Read::table1_shifted, 7, 128, 64, 127},
        {"LP_C8", Read::table2_halfway, 0, 128, 129, 255},
    };
    return all;
}

std::vector<Choice> search(unsigned threads) {
    // 20*log10(x) in units for every x, so that an error is one
    // subtraction: 20*log10(x/db0) = 20*log10(x) - 20*log10(db0).
    std::vector<long double> exact(static_cast<std::size_t>(db0_last) + 1);
    // Entry 0 stays 0, as the logarithm of 0 is minus infinity. A unit is 1/256 dB: x = 10 gives
    // 5120.
    for (std::size_t x = 1; x < exact.size(); ++x) {
        exact[x] = 20.0L * std::log10(static_cast<long double>(x)) * 256.0L;
    }
    const std::size_t count = std::max(threads, 1U);
    // One row per thread, so that scan can write without a lock.
    std::vector<std::vector<Range>> ranges(count, std::vector<Range>(ways().size()));
    std::atomic<int> next_db0{db0_first};
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < count; ++t) {
        pool.emplace_back(scan, std::ref(next_db0), std::cref(exact), std::ref(ranges[t]));
    }
    // The ranges may be read only after every thread has ended.
    for (std::thread& thread : pool) {
        thread.join();
    }

    std::vector<Choice> choices;
    for (std::size_t w = 0; w < ways().size(); ++w) {
        Range range;
        // Minimum and maximum don't depend on how the db0 were shared out, so neither does the
        // result.
        for (const std::vector<Range>& part : ranges) {
            range.lowest = std::min(range.lowest, part[w].lowest);
            range.highest = std::max(range.highest, part[w].highest);
        }
        // The c that centres the errors on zero, rounded down or up.
        const auto below = static_cast<int>(std::floor(-(range.lowest + range.highest) / 2));
        // With errors from -2.5 to 9.1, below is -4 (worst 6.5) and -3 gives 6.1, so -3 is chosen
        // and -4 becomes other. A tie keeps the lower.
        const bool up = worst_with(range, below + 1) < worst_with(range, below);
        const int constant = up ? below + 1 : below;
        const int other = up ? below : below + 1;
        choices.push_back({ways()[w], range.lowest, range.highest, constant, worst_with(range, constant), other,
                           worst_with(range, other)});
    }
    return choices;
}

}  // namespace precise_constants
