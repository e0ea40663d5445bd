// SPDX-License-Identifier: MIT
#include "arguments.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace {

using logtable::Outcome;

// The number is the longest run of digits after optional white space and one optional sign;
// whatever follows is ignored. Without a digit at that place there is no number.
TEST(ConvertDecimal, ReadsLikePercentD) {
    const struct {
        const char* text;
        // Empty means no number was read, which differs from reading zero: "-0" gives 0, "-" gives
        // nothing.
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"1280", 1280},          {"+1280", 1280},         {" 1280", 1280},
        {"\t\n\v\f\r1280", 1280}, {"1280abc", 1280},      {"1280.9", 1280},
        {"1280 1", 1280},        {"-1280", -1280},        {"0x500", 0},
        {"007", 7},              {"-0", 0},               {"65535", 65535},
        {"", std::nullopt},      {" ", std::nullopt},     {"-", std::nullopt},
        {"+", std::nullopt},     {"abc", std::nullopt},   {"+-5", std::nullopt},
        {"- 5", std::nullopt},   {"x1280", std::nullopt}, {".5", std::nullopt},
    };
    // All cases share one check, so the quoted text is what tells which one failed; the quotes
    // make blank and empty texts visible.
    for (const auto& c : cases) {
        EXPECT_EQ(logtable::convert_decimal(c.text), c.expected) << '"' << c.text << '"';
    }
}

// The range check can only refuse a huge value if the conversion has not already folded it into
// the valid range.
TEST(ConvertDecimal, ValuesBeyondThirtyTwoBitsStayOutOfRange) {
    // 4294968576 is 2^32 + 1280: a wrapping conversion would read 1280.
    const char* huge[] = {"4294968576", "2147483648", "99999999999999999999999999", "18446744073709552896"};
    for (const char* text : huge) {
        const auto v = logtable::convert_decimal(text);
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_GT(*v, INT32_MAX) << text;
    }
    // The first would wrap to 2280, a valid parameter; the second is one below the 32-bit minimum.
    const char* tiny[] = {"-4294965016", "-2147483649", "-99999999999999999999999999"};
    for (const char* text : tiny) {
        const auto v = logtable::convert_decimal(text);
        // Stops the test here if there is no value, because the next line dereferences the
        // optional.
        ASSERT_TRUE(v.has_value()) << text;
        EXPECT_LT(*v, INT32_MIN) << text;
    }
    // The largest 32-bit value itself is still read exactly.
    EXPECT_EQ(logtable::convert_decimal("2147483647"), 2147483647);
}

// The documented rule: a magnitude below 2^32 (4294967296) is read exactly,
// any larger one as 2^32, with its sign.
TEST(ConvertDecimal, MagnitudesFromTwoToThe32UpReadAsTwoToThe32) {
    constexpr std::int64_t two_to_32 = 4294967296;
    // The pairs sit on both sides of the limit. 4294967297 would wrap to 1, and 42949672960 is ten
    // times 2^32, so it checks a limit passed by one more digit. Leading zeros do not add to the
    // magnitude.
    const struct {
        const char* text;
        std::int64_t expected;
    } cases[] = {
        {"4294967295", two_to_32 - 1},  {"-4294967295", -(two_to_32 - 1)},
        {"4294967296", two_to_32},      {"-4294967296", -two_to_32},
        {"4294967297", two_to_32},      {"-4294967297", -two_to_32},
        {"42949672960", two_to_32},     {"-42949672969", -two_to_32},
        {"99999999999", two_to_32},     {"00004294967296", two_to_32},
        {"99999999999999999999999999", two_to_32},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logtable::convert_decimal(c.text), c.expected) << '"' << c.text << '"';
    }
}

// One argument list with the outcome, exit status and message line it must lead to.
struct ValidationCase {
    // The arguments alone, without a program name in front.
    std::vector<const char*> args;
    Outcome outcome;
    int status;
    const char* message;
};

// The first failing check decides the outcome: "abc" with "xyz" reports db0, and so does "1279"
// with "xyz", so db0's range is checked before dbmax is even read as a number.
TEST(ValidateArguments, ChecksCountThenDb0ThenDbmax) {
    // Two outcomes share each parameter message; only the status tells text that is no number (2
    // or 4) from a value out of range (3 or 5).
    const char* count = "Error - bad parameter count!\n";
    const char* bad_db0 = "Error - invalid \"db0\" parameter value!\n";
    const char* bad_dbmax = "Error - invalid \"dbmax\" parameter value!\n";
    // "0x500" is out of range rather than not a number, because it reads as 0, up to the x. 1279
    // and 65536 lie just outside the two ends of the range.
    const ValidationCase cases[] = {
        {{}, Outcome::bad_count, 1, count},
        {{"2048"}, Outcome::bad_count, 1, count},
        {{"2048", "4096", "8192"}, Outcome::bad_count, 1, count},
        {{"abc", "4096"}, Outcome::db0_not_number, 2, bad_db0},
        {{"", "4096"}, Outcome::db0_not_number, 2, bad_db0},
        {{"-", "4096"}, Outcome::db0_not_number, 2, bad_db0},
        {{"1279", "4096"}, Outcome::db0_out_of_range, 3, bad_db0},
        {{"65536", "4096"}, Outcome::db0_out_of_range, 3, bad_db0},
        {{"0", "4096"}, Outcome::db0_out_of_range, 3, bad_db0},
        {{"-1280", "4096"}, Outcome::db0_out_of_range, 3, bad_db0},
        {{"0x500", "4096"}, Outcome::db0_out_of_range, 3, bad_db0},
        {{"4294968576", "4096"}, Outcome::db0_out_of_range, 3, bad_db0},
        {{"abc", "xyz"}, Outcome::db0_not_number, 2, bad_db0},
        {{"1279", "xyz"}, Outcome::db0_out_of_range, 3, bad_db0},
        {{"2048", "xyz"}, Outcome::dbmax_not_number, 4, bad_dbmax},
        {{"2048", ""}, Outcome::dbmax_not_number, 4, bad_dbmax},
        {{"2048", "+"}, Outcome::dbmax_not_number, 4, bad_dbmax},
        {{"2048", "1279"}, Outcome::dbmax_out_of_range, 5, bad_dbmax},
        {{"2048", "65536"}, Outcome::dbmax_out_of_range, 5, bad_dbmax},
        {{"2048", "-4294965016"}, Outcome::dbmax_out_of_range, 5, bad_dbmax},
    };
    for (const auto& c : cases) {
        // An empty list may hand over a null pointer here, so the count has to be checked before
        // any argument is read.
        const auto v = logtable::validate_arguments(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(v.outcome, c.outcome) << testing::PrintToString(c.args);
        EXPECT_EQ(logtable::report_of(v.outcome).status, c.status) << testing::PrintToString(c.args);
        EXPECT_STREQ(logtable::report_of(v.outcome).line, c.message) << testing::PrintToString(c.args);
        // A refused list must leave no parameters behind, even where db0 alone was valid.
        EXPECT_FALSE(v.params.has_value()) << testing::PrintToString(c.args);
    }
}

// The two values are checked independently: db0 may be larger than dbmax, as in 65535 with 1280.
// Both ends of the range are included.
TEST(ValidateArguments, AcceptsTheWholeRangeInAnyOrder) {
    const struct {
        const char* db0;
        const char* dbmax;
        std::int32_t expected_db0, expected_dbmax;
    } cases[] = {{"1280", "1280", 1280, 1280},     {"65535", "65535", 65535, 65535},
                 {"65535", "1280", 65535, 1280},   {"+1280", " 65535", 1280, 65535},
                 {"1280abc", "1280.9", 1280, 1280}};
    // Signs, leading blanks and trailing text go through the whole validation here, so "1280abc"
    // must arrive as 1280.
    for (const auto& c : cases) {
        const char* args[] = {c.db0, c.dbmax};
        const auto v = logtable::validate_arguments(2, args);
        EXPECT_EQ(v.outcome, Outcome::done) << c.db0 << ' ' << c.dbmax;
        // Success has a report as well, with status 0 and a line of its own.
        EXPECT_EQ(logtable::report_of(v.outcome).status, 0);
        EXPECT_STREQ(logtable::report_of(v.outcome).line, "All done ...\n");
        // The parameters are read through the optional below, so a missing value must end the test
        // first.
        ASSERT_TRUE(v.params.has_value()) << c.db0 << ' ' << c.dbmax;
        EXPECT_EQ(v.params->db0, c.expected_db0);
        EXPECT_EQ(v.params->dbmax, c.expected_dbmax);
    }
}

}  // namespace
