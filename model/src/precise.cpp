// SPDX-License-Identifier: MIT
#include "logtable/precise.hpp"

#include "logtable_firmware/constants.hpp"
#include "portable_tables.hpp"

namespace logtable {
namespace {

// The octaves' constants are the routine's, LP_... of log10precise.S,
// which tools/precise_constants searched; the portable C holds its own
// copy for compilers that cannot read the .S, held to it here.
static_assert(LOG10PRECISE_C1 == firmware::LP_C1 && LOG10PRECISE_C2 == firmware::LP_C2 &&
              LOG10PRECISE_C3 == firmware::LP_C3 && LOG10PRECISE_C5 == firmware::LP_C5 &&
              LOG10PRECISE_C6 == firmware::LP_C6 && LOG10PRECISE_C7 == firmware::LP_C7 &&
              LOG10PRECISE_C8 == firmware::LP_C8 && LOG10PRECISE_E0 == firmware::LP_E0 &&
              LOG10PRECISE_E1 == firmware::LP_E1 && LOG10PRECISE_E2 == firmware::LP_E2,
              "log10levels.h and log10precise.S hold other octave constants");

}  // namespace

std::uint16_t precise_top(std::int32_t dbmax) {
    return static_cast<std::uint16_t>(dbmax / table2_step * table2_step + table2_step - 1);
}

std::int16_t log10precise(const LookupTables& tables, std::uint16_t x) {
    const log10tables portable = detail::portable_tables(tables);
    return log10precise_of(&portable, x);
}

std::int16_t log10precise(const TableParams& params, std::uint16_t x) {
    return log10precise(make_lookup_tables(params), x);
}

}  // namespace logtable
