// SPDX-License-Identifier: MIT
// The temporary names of a replacement: which names a later run may take
// for a dead run's file, and which it must leave alone.
#include "temp_name.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Checks the two halves of the temporary name rule against each other and against fixed strings:
// format_temp_name makes a name from 64 bits, and is_temp_name says whether a directory entry has
// that form. The format cases feed each name made back to the parser, and the entry cases give the
// parser names written by hand, nearly all of them just outside the form.
struct FormatCase {
    const char* name;
    std::uint64_t bits;
    const char* expected;
};

class TempNameFormat : public testing::TestWithParam<FormatCase> {};

TEST_P(TempNameFormat, IsADotTheNameADotAndSixteenHexDigits) {
    char buffer[64];
    // An assertion, since the buffer is read next and holds nothing defined if this fails.
    ASSERT_TRUE(logtable::format_temp_name(buffer, sizeof buffer, "logarithm.txt", GetParam().bits));
    EXPECT_EQ(std::string(buffer), GetParam().expected);
    EXPECT_TRUE(logtable::is_temp_name(buffer, "logarithm.txt")) << "the parser takes what the runs make";
}

// Zero shows the padding to 16 digits, the second value the digit order (highest first) and lower
// case, and the third that no high bit is lost.
INSTANTIATE_TEST_SUITE_P(Bits, TempNameFormat,
                         testing::Values(FormatCase{"zero_keeps_its_leading_zeros", 0, ".logarithm.txt.0000000000000000"},
                                         FormatCase{"every_digit", 0x0123456789abcdefULL, ".logarithm.txt.0123456789abcdef"},
                                         FormatCase{"all_64_bits", ~std::uint64_t{0}, ".logarithm.txt.ffffffffffffffff"}),
                         [](const testing::TestParamInfo<FormatCase>& i) { return std::string(i.param.name); });

TEST(TempNameFormat, FailsWhenTheBufferIsShort) {
    char buffer[64];
    // ".logarithm.txt." is 15 characters, the digits 16 more, then the null.
    EXPECT_TRUE(logtable::format_temp_name(buffer, 32, "logarithm.txt", 1));
    // 15 + 16 = 31 characters fill this size and leave no room for the null.
    EXPECT_FALSE(logtable::format_temp_name(buffer, 31, "logarithm.txt", 1));
}

struct EntryCase {
    const char* name;
    const char* entry;
    // The answer expected when the output file is "logarithm.txt".
    bool is_temp;
};

class TempNameOf : public testing::TestWithParam<EntryCase> {};

TEST_P(TempNameOf, LogarithmTxt) {
    EXPECT_EQ(logtable::is_temp_name(GetParam().entry, "logarithm.txt"), GetParam().is_temp) << GetParam().entry;
}

// The refused entries mostly break one rule each: the length (15 or 17 digits), a dot, the file's
// name or the digit set. The characters '/', ':', '`' and 'g' are the direct neighbours of the
// ranges 0-9 and a-f, so a range check that is off by one at either end fails here.
INSTANTIATE_TEST_SUITE_P(
    Entries, TempNameOf,
    testing::Values(EntryCase{"sixteen_digits", ".logarithm.txt.0123456789abcdef", true},
                    EntryCase{"fifteen_digits", ".logarithm.txt.0123456789abcde", false},
                    EntryCase{"seventeen_digits", ".logarithm.txt.0123456789abcdef0", false},
                    EntryCase{"sixteen_digits_and_a_letter", ".logarithm.txt.0123456789abcdefx", false},
                    EntryCase{"upper_case", ".logarithm.txt.0123456789ABCDEF", false},
                    EntryCase{"past_f", ".logarithm.txt.0123456789abcdeg", false},
                    EntryCase{"below_0", ".logarithm.txt.0123456789abcde/", false},
                    EntryCase{"past_9", ".logarithm.txt.012345678:abcdef", false},
                    EntryCase{"below_a", ".logarithm.txt.0123456789`bcdef", false},
                    EntryCase{"a_number_of_earlier_versions", ".logarithm.txt.7", false},
                    EntryCase{"no_suffix", ".logarithm.txt.", false},
                    EntryCase{"no_leading_dot", "logarithm.txt.0123456789abcdef", false},
                    EntryCase{"no_dot_before_the_digits", ".logarithm.txt0123456789abcdef", false},
                    EntryCase{"another_file", ".logarithm.h.0123456789abcdef", false},
                    EntryCase{"the_file", "logarithm.txt", false}),
    [](const testing::TestParamInfo<EntryCase>& i) { return std::string(i.param.name); });

}  // namespace
