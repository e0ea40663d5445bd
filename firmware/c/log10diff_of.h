/* SPDX-License-Identifier: 0BSD */
/* The power difference of two 8.8 dB levels over its tables passed in, as
 * log10diff.S gives it on an AVR, bit for bit: C99 (and C++), stdint.h and
 * 32-bit arithmetic only. log10diff.c applies it to its tables; the host
 * model (logtable/level_difference.hpp) is this function.
 *
 * The difference is a - G(d), d = a - b, G(d) = -10 * log10(1 - 10^(-d /
 * 2560)) * 256 units, which grows without bound as d falls to 0 (7798 at
 * d = 1) and falls below a quarter of a unit at d = LOG10DIFF_END. Below
 * d = 128, direct[d - 1] holds G(d) rounded. From there the tables step in
 * h = 4 at 128 to h = 128 from 4096, h at most d / 32, so that a straight
 * line between neighbours stays within 0.14 units of G: segments[k - 1],
 * for the 128 d from 128 k, holds m = 256 / h in its low byte and the
 * index of its first entry in the high one; entries holds E(j) = 4 G, rounded,
 * plus 2. With t = d mod 128, p = t * m, j = its first entry + p / 256,
 * f = p mod 256 and D = E(j) - E(j + 1), below 256:
 *
 *     q = E(j) - floor((D * f + 128) / 256),  difference = a - floor(q / 4).
 *
 * The difference is -32768, silence, where a is not above b (no power is
 * left) and where it falls below -32768; b = -32768, silence, takes
 * nothing from a; from d = LOG10DIFF_END up it is a.
 */
#ifndef LOG10DIFF_OF_H
#define LOG10DIFF_OF_H

#include <stdint.h>

#define LOG10DIFF_END 0x2500L
#define LOG10DIFF_DIRECT 127
#define LOG10DIFF_SEGMENTS 73
#define LOG10DIFF_ENTRIES 203

static inline int16_t log10diff_of(const uint16_t direct[], const uint16_t segments[], const uint16_t entries[],
                                   int16_t a, int16_t b)
{
    const int32_t d = (int32_t)a - (int32_t)b;
    if (d <= 0) {
        return (int16_t)-32768;
    }
    if (b == -32768 || d >= LOG10DIFF_END) {
        return a;
    }
    int32_t g;
    if (d < 128) {
        g = (int32_t)direct[d - 1];
    } else {
        const int32_t segment = (int32_t)segments[(d >> 7) - 1];
        const int32_t p = (d & 127) * (segment & 255);
        const int32_t j = (segment >> 8) + (p >> 8);
        const int32_t e0 = (int32_t)entries[j];
        const int32_t step = e0 - (int32_t)entries[j + 1];
        g = (e0 - ((step * (p & 255) + 128) >> 8)) >> 2;
    }
    const int32_t difference = (int32_t)a - g;
    return (int16_t)(difference < -32768L ? -32768L : difference);
}

#endif /* LOG10DIFF_OF_H */
