// SPDX-License-Identifier: MIT
// The README's error certificate, row by row, for the db0 that each row
// names: the error there is the exact one at the input it names (worked
// out again from the models' levels and the logarithm in double), it is
// the worst of that db0 in error_certificate's count, which compares as
// many levels for each db0. The whole run over every db0 is
// certificate_every_db0_test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <thread>

#include "certificate.hpp"
#include "logtable/lookup.hpp"
#include "logtable/power.hpp"
#include "logtable/precise.hpp"
#include "readme_certificate.hpp"

namespace {

using certificate_test::Row;

unsigned threads() { return std::clamp(std::thread::hardware_concurrency(), 1U, 8U); }

constexpr std::uint64_t db0_count = logtable::param_max - logtable::param_min + 1;

// The level of the row's routine at its input, in dB, from the model.
double level_db(const Row& row) {
    const logtable::TableParams params = *logtable::make_params(row.db0, row.dbmax == 0 ? 65535 : row.dbmax);
    if (row.routine == "`log10lookup`") {
        return logtable::log10lookup(params, static_cast<std::uint16_t>(row.at)) / 256.0;
    }
    if (row.routine == "`log10precise`") {
        return logtable::log10precise(params, static_cast<std::uint16_t>(row.at)) / 256.0;
    }
    EXPECT_EQ(row.routine, "`log10power`");
    return logtable::log10power(params, row.at) / 256.0;
}

double exact_db(const Row& row) {
    const double db0 = row.db0;
    return row.routine == "`log10power`" ? 10.0 * std::log10(row.at / (db0 * db0)) : 20.0 * std::log10(row.at / db0);
}

TEST(ErrorCertificate, ReadmeFiguresAreTheErrorsWhereTheyLie) {
    const std::vector<Row> rows = certificate_test::readme_rows();
    ASSERT_EQ(rows.size(), error_certificate::stretches().size());
    for (const Row& row : rows) {
        const double error = level_db(row) - exact_db(row);
        EXPECT_NEAR(std::fabs(error), row.error_db, 0.000005 + 1e-9) << row.routine << " at " << row.at;
        EXPECT_EQ(error < 0, row.too_low) << row.routine << " at " << row.at;
    }
}

TEST(ErrorCertificate, ReadmeRowsAreTheWorstOfTheirDb0) {
    const std::vector<Row> rows = certificate_test::readme_rows();
    ASSERT_EQ(rows.size(), error_certificate::stretches().size());
    for (std::size_t s = 0; s < rows.size(); ++s) {
        const Row& row = rows[s];
        const Row found = certificate_test::as_written(error_certificate::certify(row.db0, row.db0, threads())[s]);
        EXPECT_EQ(found.routine, row.routine) << "row " << s;
        EXPECT_EQ(found.error_db, row.error_db) << "row " << s;
        EXPECT_EQ(found.too_low, row.too_low) << "row " << s;
        EXPECT_EQ(found.at, row.at) << "row " << s;
        EXPECT_EQ(found.dbmax, row.dbmax) << "row " << s;
        EXPECT_EQ(found.levels * db0_count, row.levels) << "row " << s << ": levels of db0 " << row.db0;
    }
}

}  // namespace
