// SPDX-License-Identifier: MIT
#include "logtable/power.hpp"

#include <cstddef>

namespace logtable {
namespace {

// The octave constants in 1/65536 dB (units of 1/256 of an 8.8 unit), as
// the routines hold them: K(m) = power_k0 + m * power_k_step.
// 20*log10(2) * 65536 = 394565.84; -6 * 10*log10(2) * 65536 + 0.75 * 256
// = -1183506.3. Rounding the step moves K(m) by at most 0.005 units over
// the 16 values of m.
constexpr std::int32_t power_k0 = -1183506;
constexpr std::int32_t power_k_step = 394566;

// x = 1024: 20*log10(1024 / db0), the reference that carries db0.
constexpr std::size_t reference_entry = (1024 - log10rr0) / log10rs1;

// Division rounding toward minus infinity, as the routine's arithmetic
// shifts right round, for a positive divisor.
std::int32_t floor_div(std::int32_t num, std::int32_t den) {
    return num >= 0 ? num / den : -((-num + den - 1) / den);
}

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
    const std::int32_t x = (e0 + table1[reference_entry]) * 256 + t * d;
    const std::int32_t y = floor_div(x, 2) + power_k0 + m * power_k_step;
    return static_cast<std::int16_t>(floor_div(y, 256));
}

std::int16_t log10power(const TableParams& params, std::uint32_t p) {
    return log10power(make_lookup_tables(params), p);
}

}  // namespace logtable
