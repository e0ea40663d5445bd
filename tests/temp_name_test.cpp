// SPDX-License-Identifier: MIT
// The temporary names of a replacement: which names a later run may take
// for a dead run's file, and which it must leave alone.
#include "temp_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks both directions of the temporary names: formatting one from an output name and a number,
// and recognising one among directory entries. The two must agree on the range 0 to 999 and on
// plain decimal without padding, or a leftover would go unrecognised or another file be taken for
// one.
TEST(TempName, IsADotTheNameADotAndTheNumber) {
    char buffer[32];
    ASSERT_TRUE(logtable::format_temp_name(buffer, sizeof buffer, "logarithm.txt", 0));
    EXPECT_EQ(std::string(buffer), ".logarithm.txt.0");
    // The highest number is the count less one, so expecting 999 also pins the count at 1000.
    ASSERT_TRUE(logtable::format_temp_name(buffer, sizeof buffer, "logarithm.h", logtable::temp_name_count - 1));
    EXPECT_EQ(std::string(buffer), ".logarithm.h.999");
    EXPECT_FALSE(logtable::format_temp_name(buffer, 16, "logarithm.txt", 0)) << "17 bytes with its null";
}

struct EntryCase {
    // Becomes the suffix of the test's name, so it must be unique and hold just letters, digits
    // and underscores.
    const char* name;
    const char* entry;
    bool is_temp;
};

class TempNameOf : public testing::TestWithParam<EntryCase> {};

TEST_P(TempNameOf, LogarithmTxt) {
    EXPECT_EQ(logtable::is_temp_name(GetParam().entry, "logarithm.txt"), GetParam().is_temp) << GetParam().entry;
}

// "01" is refused although its value is in range, since formatting 1 gives "1". The twenty-digit
// entry exceeds the 64-bit maximum, about 1.8e19, so overflow must count as no match.
INSTANTIATE_TEST_SUITE_P(
    Entries, TempNameOf,
    testing::Values(EntryCase{"first", ".logarithm.txt.0", true}, EntryCase{"one_digit", ".logarithm.txt.7", true},
                    EntryCase{"last", ".logarithm.txt.999", true}, EntryCase{"past_the_last", ".logarithm.txt.1000", false},
                    EntryCase{"leading_zero", ".logarithm.txt.01", false},
                    EntryCase{"no_number", ".logarithm.txt.", false}, EntryCase{"letters", ".logarithm.txt.old", false},
                    EntryCase{"digits_then_a_letter", ".logarithm.txt.1a", false},
                    EntryCase{"sign", ".logarithm.txt.+1", false},
                    EntryCase{"beyond_64_bits", ".logarithm.txt.99999999999999999999", false},
                    EntryCase{"no_leading_dot", "logarithm.txt.0", false},
                    EntryCase{"no_dot_before_the_number", ".logarithm.txt0", false},
                    EntryCase{"another_file", ".logarithm.h.0", false}, EntryCase{"the_file", "logarithm.txt", false}),
    [](const testing::TestParamInfo<EntryCase>& i) { return std::string(i.param.name); });

}  // namespace
