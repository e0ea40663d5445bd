/* SPDX-License-Identifier: 0BSD */
/* The x of an 8.8 dB level for db0, as log10inverse.S gives it on an AVR,
 * bit for bit: C99 (and C++), stdint.h and 32-bit arithmetic only.
 * log10inverse.c applies it to its tables and log10rm; the host model
 * (logtable/inverse.hpp) is these functions.
 *
 * The entry of a whole dB h, v = round(db0 * M / 2^(s + 15)) with
 * M = a * 2^15 + b, held at 2^24 - 1, is what the assembler works out from
 * log10rm (LI_V); then, with f the factor of the fraction l,
 *
 *     x = floor((v + floor(v * f / 2^19) + 128) / 256), at most 65535.
 */
#ifndef LOG10INVERSE_OF_H
#define LOG10INVERSE_OF_H

#include <stdint.h>

#define LOG10INVERSE_FIRST (-103)
#define LOG10INVERSE_DBS 138

static inline uint32_t log10inverse_entry_of(int32_t db0, int32_t a, int32_t b, int32_t s)
{
    const int32_t z = db0 * a + ((db0 * b) >> 15);
    const int32_t v = ((z >> (s - 1)) + 1) >> 1;
    return v > 0xFFFFFFL ? 0xFFFFFFUL : (uint32_t)v;
}

/* v of y's whole dB h (y >> 8, from LOG10INVERSE_FIRST for
 * LOG10INVERSE_DBS dB) and f of its fraction, y & 255. */
static inline uint16_t log10inverse_of(uint32_t v, uint16_t f)
{
    const uint32_t high = (v >> 16) * f;             /* below 2^24 */
    const uint32_t low = ((v & 0xFFFFU) * f) >> 16;
    const uint32_t x = (v + ((high + low) >> 3) + 128) >> 8;
    return x > 0xFFFFUL ? 0xFFFFU : (uint16_t)x;
}

#endif /* LOG10INVERSE_OF_H */
