// SPDX-License-Identifier: MIT
// Test support shared by the tests that run over parameter pairs or look
// at the bytes of a generated file.
#ifndef LOGTABLE_TESTS_TABLE_TESTS_HPP
#define LOGTABLE_TESTS_TABLE_TESTS_HPP

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "logtable/segment_plan.hpp"

namespace testsupport {

// The parameters of an accepted pair, as a test names them.
inline logtable::TableParams params_of(std::int32_t db0, std::int32_t dbmax) {
    const std::optional<logtable::TableParams> p = logtable::make_params(db0, dbmax);
    if (!p) {
        throw std::invalid_argument("not an accepted pair: " + std::to_string(db0) + " " + std::to_string(dbmax));
    }
    return *p;
}

// The pairs (db0, dbmax) that the tests of whole tables run over: the
// corners of the range, db0 above and below dbmax, the shortest table 2
// (two entries, up to dbmax 1535) and the longest (252), a db0 whose x = 0
// entry is an exact integer (5000), and a pair inside the range.
inline std::vector<logtable::TableParams> table_pairs() {
    std::vector<logtable::TableParams> pairs;
    for (const auto& [db0, dbmax] : {std::pair{1280, 1280}, {1280, 65535}, {2048, 65535}, {4321, 30000},
                                     {5000, 1535}, {65535, 1280}, {65535, 65535}}) {
        pairs.push_back(params_of(db0, dbmax));
    }
    return pairs;
}

// Test name for a parameterised case: "db0_2048_dbmax_65535".
inline std::string pair_name(const testing::TestParamInfo<logtable::TableParams>& info) {
    return "db0_" + std::to_string(info.param.db0) + "_dbmax_" + std::to_string(info.param.dbmax);
}

// True when every LF in the text is the second byte of a CR LF and every
// CR the first.
inline bool only_crlf_line_ends(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
            return false;
        }
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) {
            return false;
        }
    }
    return true;
}

}  // namespace testsupport

namespace logtable {
// Names the pair in test failure messages.
inline void PrintTo(const TableParams& params, std::ostream* out) {
    *out << "db0=" << params.db0 << " dbmax=" << params.dbmax;
}
}  // namespace logtable

#endif
