// SPDX-License-Identifier: MIT
// log10power's constant for db0, as the portable C works it out
// (LOG10POWER_KDB0 of log10levels.h) and as the assembler works it out from
// log10power.S's chain, for every db0: the same.
#include <gtest/gtest.h>

#include <cstdint>

#include "log10levels.h"
#include "logtable_firmware/constants.hpp"

namespace {

TEST(PowerConstant, IsTheAssemblersForEveryDb0) {
    for (std::int64_t db0 = 1280; db0 <= 65535; ++db0) {
        ASSERT_EQ(static_cast<std::int64_t>(LOG10POWER_KDB0(db0)), logtable::firmware::pw_kdb0(db0)) << db0;
    }
}

}  // namespace
