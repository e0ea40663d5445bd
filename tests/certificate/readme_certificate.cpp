// SPDX-License-Identifier: MIT
#include "readme_certificate.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "readme_figures.hpp"

namespace certificate_test {

// Rows that cannot be read are left out after a recorded failure, so the result can be shorter
// than the table; callers compare its size before they index it.
std::vector<Row> readme_rows() {
    const std::vector<std::vector<std::string>> rows =
        avrtest::table_rows(avrtest::readme("README.md"), "error certificate");
    std::vector<Row> read;
    for (std::size_t r = 2; r < rows.size(); ++r) {
        const std::vector<std::string>& cells = rows[r];
        EXPECT_EQ(cells.size(), 7U) << "row " << r;
        // EXPECT_EQ records a failure but runs on, so this check is what keeps cells[6] within
        // bounds.
        if (cells.size() != 7U) {
            continue;
        }
        Row row;
        row.routine = cells[0];
        const std::vector<double> error = avrtest::numbers_in(cells[2]);
        const std::vector<double> at = avrtest::numbers_in(cells[3]);
        const std::vector<double> db0 = avrtest::numbers_in(cells[4]);
        const std::vector<double> dbmax = avrtest::numbers_in(cells[5]);
        const std::vector<double> levels = avrtest::numbers_in(cells[6]);
        EXPECT_EQ(error.size(), 1U) << cells[2];
        EXPECT_EQ(at.size(), 1U) << cells[3];
        EXPECT_EQ(db0.size(), 1U) << cells[4];
        EXPECT_TRUE(dbmax.size() == 1U || cells[5] == "any") << cells[5];
        EXPECT_EQ(levels.size(), 1U) << cells[6];
        const bool low = cells[2].find("too low") != std::string::npos;
        // Exactly one of the two phrases must be there: both or neither fails.
        EXPECT_NE(low, cells[2].find("too high") != std::string::npos) << cells[2];
        // dbmax is not tested here, since a cell of "any" rightly gives no number and is stored as
        // 0.
        if (error.size() != 1U || at.size() != 1U || db0.size() != 1U || levels.size() != 1U) {
            continue;
        }
        row.error_db = error[0];
        row.too_low = low;
        row.at = static_cast<std::uint32_t>(at[0]);
        row.db0 = static_cast<int>(db0[0]);
        row.dbmax = dbmax.size() == 1U ? static_cast<int>(dbmax[0]) : 0;
        row.levels = static_cast<std::uint64_t>(levels[0]);
        read.push_back(row);
    }
    return read;
}

Row as_written(const error_certificate::Worst& worst) {
    Row row;
    row.routine = std::string("`") + worst.inputs.routine + "`";
    // The error comes in units of 1/256 dB and is rounded to five decimals, because the tests
    // compare it for equality with the figure read: -1.0 gives 0.00390625, then 391 / 100000 =
    // 0.00391. The sign is kept apart in too_low.
    row.error_db = static_cast<double>(std::round(std::fabs(worst.error / 256) * 100000.0L) / 100000.0L);
    row.too_low = worst.error < 0;
    row.at = worst.at;
    row.db0 = worst.db0;
    row.dbmax = worst.dbmax;
    row.levels = worst.levels;
    return row;
}

}  // namespace certificate_test
