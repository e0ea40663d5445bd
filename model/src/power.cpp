// SPDX-License-Identifier: MIT
#include "logtable/power.hpp"

#include <cstdint>

#include "logtable_firmware/constants.hpp"
#include "portable_tables.hpp"

namespace logtable {
namespace {

// The constants in 1/65536 dB are the routine's, from log10power.S: the
// step PW_KSTEP and the chain that works out PW_KDB0 from db0, which the
// portable C writes again as LOG10POWER_KSTEP and LOG10POWER_KDB0 for
// compilers that cannot read the .S. The step is held to it here, the
// chain for every db0 by the test PowerConstant.
static_assert(LOG10POWER_KSTEP == firmware::PW_KSTEP && LOG10POWER_ROUNDING == firmware::PW_ROUNDING,
              "log10levels.h and log10power.S hold other constants");

}  // namespace

std::int16_t log10power(const LookupTables& tables, std::uint32_t p) {
    const auto kdb0 = static_cast<std::int32_t>(LOG10POWER_KDB0(tables.params.db0));
    return log10power_of(tables.entries[1].data(), kdb0, p);
}

std::int16_t log10power(const TableParams& params, std::uint32_t p) {
    return log10power(make_lookup_tables(params), p);
}

}  // namespace logtable
