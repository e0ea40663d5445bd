// SPDX-License-Identifier: MIT
// The host-side log10precise, which the simulated tests prove equal to the
// routines, within 0.006 dB of 20*log10(x/db0) in long double for every
// pair: every db0 from 1280 to 65535, every x up to 65535 with dbmax 65535,
// and the x below 256 with dbmax 32512 and 1280, where a shorter table 2
// sends them along its other ways. HACKING.md says why these cover every
// pair. The README's row for every pair is the worst error found.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <thread>
#include <string>
#include <vector>

#include "logtable/precise.hpp"
#include "readme_figures.hpp"

namespace {

constexpr long double bound_units = 0.006L * 256;

// The worst error found, and where.
struct Worst {
    long double error = 0;
    int x = 0;
    int db0 = 0;
    int dbmax = 0;
    int beyond = 0;  // levels outside the bound
};

void check_db0s(std::atomic<int>& next_db0, const std::vector<long double>& exact, Worst& worst) {
    // dbmax 65535: table 2 reaches 65536, every x below 256 reads the
    // entry of 256x; 32512: x 129..255 read table 2 halfway at 128x; 1280:
    // x 32..255 read table 1.
    struct Shape {
        int dbmax;
        int last_x;
    };
    const Shape shapes[] = {{65535, 65535}, {32512, 255}, {1280, 255}};
    for (int db0 = next_db0++; db0 <= logtable::param_max; db0 = next_db0++) {
        for (const Shape& shape : shapes) {
            const logtable::LookupTables tables = logtable::make_lookup_tables(*logtable::make_params(db0, shape.dbmax));
            for (int x = 1; x <= shape.last_x; ++x) {
                const long double error = logtable::log10precise(tables, static_cast<std::uint16_t>(x)) -
                                          (exact[static_cast<std::size_t>(x)] - exact[static_cast<std::size_t>(db0)]);
                if (std::fabs(error) > std::fabs(worst.error)) {
                    worst = {error, x, db0, shape.dbmax, worst.beyond};
                }
                worst.beyond += std::fabs(error) > bound_units ? 1 : 0;
            }
        }
    }
}

TEST(PreciseEveryPair, EveryLevelIsWithinTheBound) {
    std::vector<long double> exact(65536);
    for (std::size_t x = 1; x < exact.size(); ++x) {
        exact[x] = 20.0L * std::log10(static_cast<long double>(x)) * 256.0L;
    }
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1U, 8U);
    std::vector<Worst> found(threads);
    std::atomic<int> next_db0{logtable::param_min};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back(check_db0s, std::ref(next_db0), std::cref(exact), std::ref(found[t]));
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
    Worst worst;
    for (const Worst& w : found) {
        worst.beyond += w.beyond;
        if (std::fabs(w.error) > std::fabs(worst.error)) {
            worst = {w.error, w.x, w.db0, w.dbmax, worst.beyond};
        }
    }
    std::printf("worst %+.5f dB at x=%d, db0=%d, dbmax=%d\n", static_cast<double>(worst.error / 256), worst.x,
                worst.db0, worst.dbmax);
    EXPECT_EQ(worst.beyond, 0) << "levels beyond 0.006 dB; the worst " << static_cast<double>(worst.error / 256)
                               << " dB at x=" << worst.x << ", db0=" << worst.db0 << ", dbmax=" << worst.dbmax;
    EXPECT_LT(std::fabs(worst.error), bound_units);

    // The README's row for every pair: the worst error to 0.0001 dB, its
    // sign in words, its x and its db0.
    const std::vector<std::string> row =
        avrtest::table_row(avrtest::readme("firmware/avr/README.md"), "log10precise accuracy", "every pair");
    ASSERT_EQ(row.size(), 4U) << "no row \"every pair\" after <!-- log10precise accuracy -->";
    const std::vector<double> error = avrtest::numbers_in(row[1]);
    ASSERT_EQ(error.size(), 1U) << row[1];
    EXPECT_NEAR(error[0], static_cast<double>(std::round(std::fabs(worst.error / 256) * 10000.0L) / 10000.0L), 1e-9);
    EXPECT_NE(row[1].find(worst.error < 0 ? "too low" : "too high"), std::string::npos) << row[1];
    EXPECT_EQ(avrtest::numbers_in(row[2]), std::vector<double>{static_cast<double>(worst.x)});
    EXPECT_EQ(avrtest::numbers_in(row[3]), std::vector<double>{static_cast<double>(worst.db0)});
}

}  // namespace
