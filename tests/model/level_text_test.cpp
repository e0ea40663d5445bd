// SPDX-License-Identifier: MIT
#include "logtable/level_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

namespace {

std::string text_of(int level) {
    const logtable::LevelText text = logtable::log10text(static_cast<std::int16_t>(level));
    return std::string(text.chars.data());
}

struct TextCase {
    const char* name;
    int level;
    const char* expected;  // level / 256, worked out by hand
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

std::string case_name(const testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class LevelText : public testing::TestWithParam<TextCase> {};

TEST_P(LevelText, IsTheRoundedDecimal) { EXPECT_EQ(text_of(GetParam().level), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Figures, LevelText,
    testing::Values(TextCase{"zero", 0, "0.00"}, TextCase{"one_unit", 1, "0.00"},
                    // -0.0039 rounds to zero, which has no sign
                    TextCase{"minus_one_unit", -1, "0.00"}, TextCase{"two_units", 2, "0.01"},
                    TextCase{"minus_two_units", -2, "-0.01"},
                    // 32 / 256 = 0.125 exactly: halves go up, for negative levels too
                    TextCase{"tie", 32, "0.13"}, TextCase{"negative_tie", -32, "-0.12"},
                    TextCase{"tie_three_eighths", 96, "0.38"}, TextCase{"negative_tie_three_eighths", -96, "-0.37"},
                    // 255 / 256 = 0.996: the hundredths carry into the whole dB
                    TextCase{"carry", 255, "1.00"}, TextCase{"negative_carry", -255, "-1.00"},
                    TextCase{"one_db", 256, "1.00"}, TextCase{"minus_one_db", -256, "-1.00"},
                    TextCase{"minus_12_34", -3159, "-12.34"}, TextCase{"ten_db", 2560, "10.00"},
                    TextCase{"minus_ten_db", -2560, "-10.00"}, TextCase{"hundred_db", 25600, "100.00"},
                    TextCase{"tie_near_top", 32736, "127.88"}, TextCase{"negative_tie_near_top", -32736, "-127.87"},
                    TextCase{"below_top", 32765, "127.99"},
                    // 127.996 rounds up to the one text longer than its level
                    TextCase{"top", 32767, "128.00"}, TextCase{"bottom", -32768, "-128.00"}),
    case_name);

// The hundredths that a text writes, or nothing when it is not written as
// "[-]W.HH" with W a whole number without leading zeros.
std::optional<int> hundredths_written(const std::string& text) {
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    i += negative ? 1 : 0;
    const std::size_t point = text.find('.');
    if (point == std::string::npos || point == i || point + 3 != text.size() ||
        (text[i] == '0' && point != i + 1)) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (k == point) {
            continue;
        }
        if (text[k] < '0' || text[k] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[k] - '0');
    }
    if (negative && value == 0) {
        return std::nullopt;  // "-0.00"
    }
    return negative ? -value : value;
}

// Every level, against the rule in exact integers: the text's n hundredths
// lie within half a hundredth of level / 256, n / 100 - level / 256 in
// (-1/200, 1/200], that is 256 n - 100 level in (-128, 128].
TEST(LevelTextEveryLevel, IsNearestHundredthWithHalvesUp) {
    int wrong = 0;
    int ties = 0;
    for (int level = -32768; level <= 32767; ++level) {
        const logtable::LevelText text = logtable::log10text(static_cast<std::int16_t>(level));
        const std::string written(text.chars.data());
        const std::optional<int> n = hundredths_written(written);
        const bool nearest = n && 256 * *n - 100 * level > -128 && 256 * *n - 100 * level <= 128;
        const bool length_right = text.length == static_cast<int>(std::strlen(text.chars.data()));
        if ((!nearest || !length_right) && ++wrong <= 10) {
            ADD_FAILURE() << "level " << level << ": \"" << written << "\", length " << text.length;
        }
        ties += n && 256 * *n - 100 * level == 128 ? 1 : 0;
    }
    EXPECT_EQ(wrong, 0) << "levels written wrongly";
    EXPECT_EQ(ties, 1024) << "levels halfway between two hundredths: one in 64";
}

}  // namespace
