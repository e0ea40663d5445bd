// SPDX-License-Identifier: MIT
// The README's error certificate, row by row, read for the tests that
// hold it to error_certificate's report.
#ifndef LOGTABLE_TESTS_CERTIFICATE_README_CERTIFICATE_HPP
#define LOGTABLE_TESTS_CERTIFICATE_README_CERTIFICATE_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "certificate.hpp"

namespace certificate_test {

// One row: the worst error in dB to five decimals, its sign, where, and
// the levels compared.
struct Row {
    std::string routine;
    double error_db = 0;
    bool too_low = false;
    std::uint32_t at = 0;
    int db0 = 0;
    int dbmax = 0;  // 0: any
    std::uint64_t levels = 0;
};

// The rows after <!-- error certificate --> in README.md; a failed
// assertion where a cell cannot be read.
std::vector<Row> readme_rows();

// The tool's worst as the README writes it.
Row as_written(const error_certificate::Worst& worst);

}  // namespace certificate_test

#endif
