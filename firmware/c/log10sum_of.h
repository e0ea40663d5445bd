/* SPDX-License-Identifier: 0BSD */
/* The power sum of two 8.8 dB levels over its table passed in, as
 * log10sum.S gives it on an AVR, bit for bit: C99 (and C++), stdint.h and
 * 32-bit arithmetic only. log10sum.c applies it to its table; the host
 * model (logtable/level_sum.hpp) is this function.
 *
 * The sum is m + F(d), m the larger level, d the difference; table holds
 * E(i) = 4 F(64 i), rounded, plus 2, for i from 0 to LOG10SUM_END / 64:
 *
 *     q = E(i) - floor((D * 4t + 128) / 256), D = E(i) - E(i + 1),
 *     sum = m + floor(q / 4), at most 32767;
 *
 * d from LOG10SUM_END up gives m, and so does -32768, silence, beside any
 * level.
 */
#ifndef LOG10SUM_OF_H
#define LOG10SUM_OF_H

#include <stdint.h>

#define LOG10SUM_END 0x2500L
#define LOG10SUM_ENTRIES 149

static inline int16_t log10sum_of(const uint16_t table[], int16_t a, int16_t b)
{
    const int32_t m = a > b ? a : b;
    const int32_t o = a > b ? b : a;
    const int32_t d = m - o;
    if (o == -32768L || d >= LOG10SUM_END) {
        return (int16_t)m;
    }
    const int32_t e0 = (int32_t)table[d >> 6];
    const int32_t step = e0 - (int32_t)table[(d >> 6) + 1];
    const int32_t q = e0 - ((step * 4 * (d & 63) + 128) >> 8);
    const int32_t sum = m + (q >> 2);
    return (int16_t)(sum > 32767L ? 32767L : sum);
}

#endif /* LOG10SUM_OF_H */
