// SPDX-License-Identifier: MIT
// error_certificate over every db0 gives the README's certificate, row
// for row: the worst error, its sign, its input, db0 and dbmax, and the
// levels compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <thread>

#include "certificate.hpp"
#include "logtable/segment_plan.hpp"
#include "readme_certificate.hpp"

namespace {

using certificate_test::Row;

TEST(ErrorCertificateEveryDb0, IsTheReadmeTable) {
    const std::vector<Row> rows = certificate_test::readme_rows();
    const std::vector<error_certificate::Worst> worst = error_certificate::certify(
        logtable::param_min, logtable::param_max, std::clamp(std::thread::hardware_concurrency(), 1U, 8U));
    ASSERT_EQ(rows.size(), worst.size());
    for (std::size_t s = 0; s < rows.size(); ++s) {
        const Row found = certificate_test::as_written(worst[s]);
        const Row& row = rows[s];
        EXPECT_EQ(found.routine, row.routine) << "row " << s;
        EXPECT_EQ(found.error_db, row.error_db) << "row " << s;
        EXPECT_EQ(found.too_low, row.too_low) << "row " << s;
        EXPECT_EQ(found.at, row.at) << "row " << s;
        EXPECT_EQ(found.db0, row.db0) << "row " << s;
        EXPECT_EQ(found.dbmax, row.dbmax) << "row " << s;
        EXPECT_EQ(found.levels, row.levels) << "row " << s;
    }
}

}  // namespace
