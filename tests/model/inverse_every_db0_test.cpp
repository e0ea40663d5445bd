// SPDX-License-Identifier: MIT
// log10inverse's host model for every db0 from 1280 to 65535 and every y,
// against the exact x in double precision: the README's row "every `db0`",
// the worst error and the most y of one db0 whose x is not the exact x
// rounded to nearest, each with its db0. The simulated tests prove the
// routine gives the model's x for every y.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "logtable/inverse.hpp"
#include "readme_figures.hpp"

namespace {

// The larger figure, the smaller db0 of two alike, whatever the order the
// threads finish in.
using Figure = std::pair<double, int>;  // the figure and its db0
Figure larger(const Figure& a, const Figure& b) {
    return a.first > b.first || (a.first == b.first && a.second < b.second) ? a : b;
}

TEST(InverseEveryDb0, IsTheReadmesRow) {
    const logtable::InverseConstants c = logtable::inverse_constants();
    std::vector<double> power(0x10000);  // 10^(y / 5120), by y + 32768
    for (int y = -32768; y <= 32767; ++y) {
        power[static_cast<std::size_t>(y + 32768)] = std::pow(10.0, y / 5120.0);
    }
    std::mutex lock;
    Figure worst{0, 0};
    Figure most{0, 0};
    const int threads = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            Figure my_worst{0, 0};
            Figure my_most{0, 0};
            for (int db0 = 1280 + t; db0 <= 65535; db0 += threads) {
                int not_rounded = 0;
                double db0_worst = 0;
                for (int y = -32768; y <= 32767; ++y) {
                    const double exact = db0 * power[static_cast<std::size_t>(y + 32768)];
                    const int x = logtable::log10inverse(c, db0, static_cast<std::int16_t>(y));
                    const int rounded = exact >= 65535.5 ? 65535 : static_cast<int>(std::floor(exact + 0.5));
                    not_rounded += x != rounded ? 1 : 0;
                    if (exact < 65535.5) {
                        db0_worst = std::max(db0_worst, std::fabs(x - exact));
                    }
                }
                my_worst = larger(my_worst, {db0_worst, db0});
                my_most = larger(my_most, {not_rounded, db0});
            }
            const std::lock_guard<std::mutex> hold(lock);
            worst = larger(worst, my_worst);
            most = larger(most, my_most);
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    const std::vector<std::string> row =
        avrtest::table_row(avrtest::readme("firmware/avr/README.md"), "log10inverse accuracy", "every `db0`");
    ASSERT_EQ(row.size(), 3U);
    const std::vector<double> worst_cell = avrtest::numbers_in(row[1]);
    const std::vector<double> most_cell = avrtest::numbers_in(row[2]);
    ASSERT_FALSE(worst_cell.empty());
    ASSERT_FALSE(most_cell.empty());
    EXPECT_EQ(worst_cell.front(), std::round(worst.first * 1000) / 1000);
    EXPECT_EQ(worst_cell.back(), worst.second) << "the db0 of the worst error";
    EXPECT_EQ(most_cell.front(), most.first);
    EXPECT_EQ(most_cell.back(), most.second) << "the db0 of the most y not rounded to nearest";
}

}  // namespace
