/* SPDX-License-Identifier: 0BSD */
/* The power sum of two 8.8 dB levels over its table passed in, as
 * log10sum.S gives it on an AVR, bit for bit: C99 (and C++), stdint.h and
 * 32-bit arithmetic only. log10sum.c applies it to its table; the host
 * model (logtable/level_sum.hpp) is this function.
 *
 * The sum is m + F(d), m the larger level, d the difference. The table
 * holds a straight line for each 128 d from 128 i up to LOG10SUM_END, in
 * three bytes: the low byte of a whole number A, a byte c whose low two
 * bits are A's high ones and which, whole, rounds, and the fall D over the
 * 128 d in half units. With t = d mod 128,
 *
 *     sum = m + A - floor((D * t + c) / 256), at most 32767;
 *
 * d from LOG10SUM_END up gives m, and so does -32768, silence, beside any
 * level.
 */
#ifndef LOG10SUM_OF_H
#define LOG10SUM_OF_H

#include <stdint.h>

#define LOG10SUM_END 0x2500L
#define LOG10SUM_ENTRIES 74

static inline int16_t log10sum_of(const uint8_t table[], int16_t a, int16_t b)
{
    const int32_t m = a > b ? a : b;
    const int32_t o = a > b ? b : a;
    const int32_t d = m - o;
    if (o == -32768L || d >= LOG10SUM_END) {
        return (int16_t)m;
    }
    const uint32_t at = 3U * ((uint32_t)d >> 7);
    const int32_t c = (int32_t)table[at + 1U];
    const int32_t whole = (int32_t)table[at] + 256 * (c & 3);
    const int32_t step = ((int32_t)table[at + 2U] * (d & 127) + c) >> 8;
    const int32_t sum = m + whole - step;
    return (int16_t)(sum > 32767L ? 32767L : sum);
}

#endif /* LOG10SUM_OF_H */
