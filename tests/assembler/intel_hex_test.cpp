// SPDX-License-Identifier: MIT
// The HEX reader that the assembler test decodes program memory with.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "intel_hex.hpp"

namespace {

using testsupport::MemoryImage;
using testsupport::parse_intel_hex;

// The expected map shows how addresses form: the linear base record supplies 0x10000 and the next
// data record's own 0x0008 is added, giving 0x10008. The map holds only bytes that a record sets,
// so the gap between 3 and 0x10008 has to stay absent.
TEST(IntelHex, PlacesDataRecordsAtTheirFullAddress) {
    const std::string hex =
        ":020000020000FC\r\n"      // segment base 0
        ":0400000001020304F2\r\n"  // 01 02 03 04 at 0
        ":020000040001F9\r\n"      // linear base 0x10000
        ":02000800AABB91\r\n"      // AA BB at 0x10008
        ":00000001FF\r\n";
    const MemoryImage expected{{0, 0x01}, {1, 0x02}, {2, 0x03}, {3, 0x04}, {0x10008, 0xAA}, {0x10009, 0xBB}};
    EXPECT_EQ(parse_intel_hex(hex), expected);
}

struct BadHex {
    // Becomes the case's name in the test listing, so it must be unique and hold only letters,
    // digits and underscores.
    const char* what;
    const char* text;
};

class RejectedHex : public testing::TestWithParam<BadHex> {};

TEST_P(RejectedHex, Throws) { EXPECT_THROW(parse_intel_hex(GetParam().text), std::runtime_error); }

// Apart from the first, the records carry correct checksums, so the checksum can't be what rejects
// them: 05+01+02+03+04 is 0x0F, and F1 completes it to 0x100.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedHex,
    testing::Values(BadHex{"wrong_checksum", ":0400000001020304F3\n:00000001FF\n"},
                    BadHex{"count_beyond_the_record", ":0500000001020304F1\n:00000001FF\n"},
                    BadHex{"no_end_record", ":0400000001020304F2\n"},
                    BadHex{"data_after_the_end", ":00000001FF\n:0400000001020304F2\n"},
                    BadHex{"byte_set_twice", ":0400000001020304F2\n:0400000001020304F2\n:00000001FF\n"},
                    BadHex{"no_colon", "0400000001020304F2\n:00000001FF\n"}),
    [](const testing::TestParamInfo<BadHex>& i) { return std::string(i.param.what); });

}  // namespace
