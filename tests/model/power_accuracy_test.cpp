// SPDX-License-Identifier: MIT
// Accuracy of the host model of log10power, which the simulated tests
// prove equal to the AVR routines, against 10*log10(p / db0^2) in long
// double: in every one of the 32 octaves of p, densely, with every edge
// (p = 1, 2^k - 1, 2^k, 0xFFFFFFFF), for the pairs of the pair table and
// for db0 across its whole range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "logtable/power.hpp"
#include "readme_figures.hpp"
#include "table_tests.hpp"

namespace {

using logtable::TableParams;

// The bound that firmware/avr/README.md and the header state.
constexpr long double worst_db = 0.0045L;

long double level_db(std::uint32_t p, int db0) {
    return 10.0L * std::log10(static_cast<long double>(p) / (static_cast<long double>(db0) * db0));
}

struct Worst {
    long double error_db = 0.0L;
    std::uint32_t p = 0;
};

// The error of the level at p, in dB.
long double error_db(const logtable::LookupTables& tables, int db0, std::uint32_t p) {
    return logtable::log10power(tables, p) / 256.0L - level_db(p, db0);
}

void note(Worst& worst, const logtable::LookupTables& tables, int db0, std::uint32_t p) {
    const long double error = error_db(tables, db0, p);
    if (std::fabs(error) > std::fabs(worst.error_db)) {
        worst = {error, p};
    }
}

// Every p below 2^14 (where no bit is dropped); above, in each octave 2^b
// to 2^(b+1) - 1, 2^13 starts of the steps that keep one W, with the first
// and the last p of each (none and all of the dropped bits set), and
// 0xFFFFFFFF.
std::vector<std::uint32_t> dense_p() {
    std::vector<std::uint32_t> ps;
    for (std::uint32_t p = 1; p < (1U << 14); ++p) {
        ps.push_back(p);
    }
    for (int b = 14; b < 32; ++b) {
        const std::uint32_t step = 1U << (b - 13);
        for (std::uint32_t k = 0; k < (1U << 13); ++k) {
            const std::uint32_t first = (1U << b) + k * step;
            ps.push_back(first);
            ps.push_back(first + (step - 1));
        }
    }
    return ps;
}

class PowerAccuracy : public testing::TestWithParam<TableParams> {};

TEST_P(PowerAccuracy, EveryOctaveStaysWithinTheStatedError) {
    const TableParams params = GetParam();
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    Worst worst;
    for (const std::uint32_t p : dense_p()) {
        note(worst, tables, params.db0, p);
    }
    for (int b = 0; b < 32; ++b) {
        for (const std::uint32_t p : {(1U << b) - 1, 1U << b}) {
            if (p != 0) {
                note(worst, tables, params.db0, p);
            }
        }
    }
    EXPECT_LE(std::fabs(worst.error_db), worst_db) << "p=" << worst.p << ": " << worst.error_db << " dB";
}

INSTANTIATE_TEST_SUITE_P(Pairs, PowerAccuracy, testing::ValuesIn(testsupport::table_pairs()),
                         testsupport::pair_name);

// The entries of table 1 depend on db0 alone, and the error on which of
// them a p reads: every W (every entry and fraction) once with no bits
// dropped and once with the most that a right shift drops, for every db0
// (some 1.6 billion levels, on up to eight threads).
struct WorstOfDb0 {
    Worst worst;
    int db0 = 0;
};

WorstOfDb0 worst_of_db0s(int first, int step) {
    WorstOfDb0 found;
    for (int db0 = first; db0 <= logtable::param_max; db0 += step) {
        const logtable::LookupTables tables = logtable::make_lookup_tables(testsupport::params_of(db0, 1280));
        Worst here;
        for (std::uint32_t w = 4096; w < 16384; ++w) {
            note(here, tables, db0, w);
            note(here, tables, db0, (w << 18) + ((1U << 18) - 1));
        }
        if (std::fabs(here.error_db) > std::fabs(found.worst.error_db)) {
            found = {here, db0};
        }
    }
    return found;
}

TEST(PowerAccuracyAcrossDb0, EveryWStaysWithinTheStatedError) {
    const int threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
    std::vector<WorstOfDb0> found(static_cast<std::size_t>(threads));
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&found, t, threads] {
            found[static_cast<std::size_t>(t)] = worst_of_db0s(logtable::param_min + t, threads);
        });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
    Worst worst;
    int worst_db0 = 0;
    for (const WorstOfDb0& f : found) {
        if (std::fabs(f.worst.error_db) > std::fabs(worst.error_db)) {
            worst = f.worst;
            worst_db0 = f.db0;
        }
    }
    EXPECT_LE(std::fabs(worst.error_db), worst_db) << "db0=" << worst_db0 << " p=" << worst.p;

    // The README's row: the worst error to 0.00001 dB, its sign in words,
    // the db0 and the p.
    const std::vector<std::string> row =
        avrtest::table_row(avrtest::readme("firmware/avr/README.md"), "log10power accuracy", "1280 to 65535");
    ASSERT_EQ(row.size(), 3U);
    const std::vector<double> error = avrtest::numbers_in(row[1]);
    ASSERT_EQ(error.size(), 1U);
    EXPECT_NEAR(error[0], static_cast<double>(std::round(std::fabs(worst.error_db) * 100000.0L) / 100000.0L), 1e-9)
        << "db0=" << worst_db0 << " p=" << worst.p << ": " << worst.error_db << " dB";
    EXPECT_NE(row[1].find(worst.error_db < 0 ? "too low" : "too high"), std::string::npos) << row[1];
    EXPECT_EQ(avrtest::numbers_in(row[2]), (std::vector<double>{static_cast<double>(worst.p), double(worst_db0)}));
}

TEST(PowerEdges, ZeroIsBelowEveryLevelAndAboveDbmaxSquaredIsTheTrueLevel) {
    for (const TableParams& params : testsupport::table_pairs()) {
        const logtable::LookupTables tables = logtable::make_lookup_tables(params);
        EXPECT_EQ(logtable::log10power(tables, 0), logtable::log10power_of_zero) << params.db0;
        EXPECT_EQ(logtable::log10power_of_zero, -32768);
        // p = 1 gives the lowest level, -20*log10(db0) dB, and past
        // dbmax^2 the level goes on rising with p to that of 0xFFFFFFFF.
        const auto dbmax = static_cast<std::uint32_t>(params.dbmax);
        for (const std::uint32_t p : {1U, dbmax * dbmax + 1U, dbmax * dbmax / 2U * 3U, 0xFFFFFFFFU}) {
            EXPECT_LE(std::fabs(error_db(tables, params.db0, p)), worst_db) << "db0=" << params.db0 << " p=" << p;
        }
    }
}

}  // namespace
