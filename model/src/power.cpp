// SPDX-License-Identifier: MIT
#include "logtable/power.hpp"

#include <cstddef>
#include <cstdint>

#include "floor_div.hpp"

namespace logtable {
namespace {

// The constants in 1/65536 dB (1/256 of an 8.8 unit), as the routines
// hold them: K(m) = power_k_step * m + power_db0_constant(db0).
// 20*log10(2) * 65536 = 394565.84; rounding it moves K by at most 0.005
// units over the 16 values of m.
constexpr std::int64_t power_k_step = 394566;

// Half a unit that rounds and 0.35 that centres the error: the line
// between entries and the dropped bits only ever read low.
constexpr std::int64_t power_rounding = 218;

// 10*log10(16 / db0) dB in 1/65536 dB, plus power_rounding, in the
// integers that the assemblers evaluate when they read the routine (32
// bits suffice): db0 = 2^n * f with f in 1..2, 10*log10(2^n) dB = n *
// 197283, and 10*log10(f) dB = 65536 * 10/ln(10) * ln(f) with ln(f) =
// 2 atanh(s), s = (f - 1) / (f + 1), to s^7, in 16 fraction bits. Within
// 10/65536 dB of the exact constant for every db0.
std::int64_t power_db0_constant(std::int64_t db0) {
    std::int64_t n = 10;  // db0 >= 1280
    for (int k = 11; k <= 15; ++k) {
        n += ((db0 >> k) + 65535) >> 16;  // 1 where db0 >= 2^k
    }
    const std::int64_t num = (db0 - (std::int64_t{1} << n)) << 16;
    const std::int64_t den = db0 + (std::int64_t{1} << n);
    const std::int64_t q = num / den;
    const std::int64_t s = q + 2 * (num - q * den) / den;  // rounded
    const std::int64_t u = (s * s + 32768) >> 16;
    std::int64_t h = 13107 + ((u * 9362 + 32768) >> 16);  // 1/5 + s^2/7
    h = 21845 + ((u * h + 32768) >> 16);                   // 1/3 + ...
    h = 65536 + ((u * h + 32768) >> 16);                   // 1 + ...
    const std::int64_t ln = (s * h + 16384) >> 15;          // ln(f)
    const std::int64_t log_term = 4 * ln + ((ln * 22475 + 32768) >> 16);  // * 4.3429
    return 197283 * (4 - n) - log_term + power_rounding;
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
    const std::int32_t x = e0 * 256 + t * d;
    const auto k = static_cast<std::int32_t>(power_k_step * m + power_db0_constant(tables.params.db0));
    const std::int32_t y = detail::floor_div(x, 2) + k;
    return static_cast<std::int16_t>(detail::floor_div(y, 256));
}

std::int16_t log10power(const TableParams& params, std::uint32_t p) {
    return log10power(make_lookup_tables(params), p);
}

}  // namespace logtable
