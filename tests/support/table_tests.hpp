// Test support shared by the tests that run over parameter pairs or look
// at the bytes of a generated file.
#ifndef LOGTABLE_TESTS_TABLE_TESTS_HPP
#define LOGTABLE_TESTS_TABLE_TESTS_HPP

#include <gtest/gtest.h>

#include <string>

#include "logtable/segment_plan.hpp"

namespace testsupport {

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

#endif
