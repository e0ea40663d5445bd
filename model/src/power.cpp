// SPDX-License-Identifier: MIT
#include "logtable/power.hpp"

#include <cstddef>
#include <cstdint>

#include "floor_div.hpp"
#include "logtable_firmware/constants.hpp"

namespace logtable {
namespace {

// The constants in 1/65536 dB (1/256 of an 8.8 unit), the routine's own
// from log10power.S: K(m) = PW_KSTEP * m + PW_KDB0(db0), where PW_KSTEP is
// 20*log10(2) * 65536 = 394565.84 rounded (which moves K by at most 0.005
// units over the 16 values of m) and PW_KDB0 is 10*log10(16 / db0) dB plus
// 0.85 units, half that rounds and 0.35 that centres the error (the line
// between entries and the dropped bits only ever read low), worked out
// from db0 in the integers that the assemblers evaluate: db0 = 2^n * f
// with f in 1..2, 10*log10(2^n) dB = n * 197283, and 10*log10(f) dB =
// 65536 * 10/ln(10) * ln(f) with ln(f) = 2 atanh(s), s = (f - 1) / (f + 1),
// to s^7, in 16 fraction bits. Within 10/65536 dB of the exact constant
// for every db0.
constexpr std::int64_t power_k_step = firmware::PW_KSTEP;

std::int64_t power_db0_constant(std::int64_t db0) { return firmware::pw_kdb0(db0); }

int leading_bit(std::uint32_t p) {
    int b = 0;
    while ((p >> b) > 1) {
        ++b;
    }
    return b;
}

}  // namespace

std::int16_t log10power(const LookupTables& tables, std::uint32_t p) {
    if (p == 0) {
        return log10power_of_zero;
    }
    // Bit b leads; W leads with bit 12 or 13: p = W * 4^m, less what the
    // right shift drops.
    const int b = leading_bit(p);
    const int m = b >= 12 ? (b - 12) / 2 : -((13 - b) / 2);
    const std::uint32_t w = m >= 0 ? p >> (2 * m) : p << (-2 * m);
    const std::vector<std::int16_t>& table1 = tables.entries[1];
    const auto i = static_cast<std::size_t>((w >> 8) - 4);  // x = 64 + 16 i = W / 16, rounded down
    const int t = static_cast<int>(w & 0xFF);
    const int e0 = table1[i];
    // The routine subtracts the low bytes: e1 - e0 lies between 35 and 135
    // units here, for every db0.
    const int d = static_cast<std::uint8_t>(table1[i + 1] - e0);
    const std::int32_t x = e0 * 256 + t * d;
    const auto k = static_cast<std::int32_t>(power_k_step * m + power_db0_constant(tables.params.db0));
    const std::int32_t y = detail::floor_div(x, 2) + k;
    return static_cast<std::int16_t>(detail::floor_div(y, 256));
}

std::int16_t log10power(const TableParams& params, std::uint32_t p) {
    return log10power(make_lookup_tables(params), p);
}

}  // namespace logtable
