/* SPDX-License-Identifier: 0BSD */
/* The levels of log10lookup, log10precise and log10power in C99, over
 * tables passed in: each level written once. log10lookup.c, log10precise.c
 * and log10power.c apply them to the tables of logarithm.h, so that the
 * compiler folds the tables' addresses and dbmax into the code; the
 * project's host models compile the same functions over the tables of
 * any pair, and its tests hold those models to the AVR routines for every
 * x. The algorithms are in the avr folder's README ("What it computes").
 * Only stdint.h; the arithmetic is in 32 bits, whatever int is. The
 * header is also valid C++.
 */
#ifndef LOG10LEVELS_H
#define LOG10LEVELS_H

#include <stdint.h>

/* The three tables of logarithm.h and the dbmax they cover. */
struct log10tables {
    const int16_t *table0; /* TLog10p1: x = 0, 2, ... 64 */
    const int16_t *table1; /* TLog10p2: x = 64, 80, ... 1280 */
    const int16_t *table2; /* TLog10p3: x = 1280, 1536, ... */
    uint16_t dbmax;        /* log10rr2 */
};

/* The level where there is none (x = 0, p = 0): below every level. */
#define LOG10_FLOOR INT16_MIN

/* floor(n / 2^bits), as the AVR routines' arithmetic shift right rounds;
 * C leaves the shift of a negative value to the compiler, so a negative n
 * is shifted as its complement, which is not negative. */
static inline int32_t log10_floor_shift(int32_t n, unsigned bits)
{
    return n >= 0 ? n >> bits : ~(~n >> bits);
}

/* log10lookup: the two entries around x, the line between them, rounded
 * to the nearest unit (halves up); x above dbmax is read as dbmax. */
static inline int16_t log10lookup_of(const struct log10tables *tables, uint16_t x)
{
    const uint16_t at = x > tables->dbmax ? tables->dbmax : x;
    const int16_t *entry;
    uint16_t offset;
    unsigned bits;
    if (x == 0) {
        return LOG10_FLOOR;
    }
    if (at < 64) {
        entry = tables->table0;
        offset = at;
        bits = 1;
    } else if (at < 1280) {
        entry = tables->table1;
        offset = (uint16_t)(at - 64);
        bits = 4;
    } else {
        entry = tables->table2;
        offset = (uint16_t)(at - 1280);
        bits = 8;
    }
    entry += offset >> bits;
    {
        const int32_t e0 = entry[0];
        const int32_t t = (int32_t)(offset & ((1U << bits) - 1U));
        const int32_t half = (int32_t)(1U << (bits - 1U));
        return (int16_t)(e0 + log10_floor_shift((entry[1] - e0) * t + half, bits));
    }
}

/* log10precise's constants: the octaves' 20*log10(2) = 1541.27 units each,
 * rounded as tools/precise_constants chose them (the AVR routine's LP_C1
 * ... LP_E2, which the host model holds these to). */
#define LOG10PRECISE_C1 4624    /* x 4096..8191, read at 2x */
#define LOG10PRECISE_C2 3083    /* 2048..4095, at 4x */
#define LOG10PRECISE_C3 1542    /* 1024..2047, at 8x */
#define LOG10PRECISE_C5 (-1541) /* 256..511, at 32x */
#define LOG10PRECISE_C6 (-3082) /* 128..255, at 64x */
#define LOG10PRECISE_C7 (-4624) /* 64..127, at 128x, rounded */
#define LOG10PRECISE_C8 (-10789) /* dbmax / 256 + 2..255, table 2 at 128x, rounded */
#define LOG10PRECISE_E0 (-1541)  /* 1..31 on table 0's entry at 2x */
#define LOG10PRECISE_E1 (-6165)  /* 32..63 on table 1's entry at 16x */
#define LOG10PRECISE_E2 (-12330) /* 32..255 on table 2's entry at 256x */

/* e0 + floor((d * t + r) / 256) + c on the entry at index and the next,
 * with d and t below 256 where log10precise reads: the sum is not
 * negative. */
static inline int16_t log10precise_line(const int16_t *entry, uint16_t t, int32_t rounding, int32_t constant)
{
    const int32_t e0 = entry[0];
    return (int16_t)(e0 + (((entry[1] - e0) * (int32_t)t + rounding) >> 8) + constant);
}

/* log10precise: x moved by whole octaves onto a stretch of table 1 or 2
 * where the line between two entries fits the logarithm within 0.3 units,
 * the octaves added back; x below 256 lands on an entry, or halfway. x
 * above the end of table 2 is read as the last x before it. */
static inline int16_t log10precise_of(const struct log10tables *tables, uint16_t x)
{
    const uint16_t h = (uint16_t)(tables->dbmax >> 8);
    const uint16_t top = (uint16_t)(h * 256U + 255U);
    const uint16_t at = x > top ? top : x;
    uint16_t shifted;
    int32_t rounding = 0;
    int32_t constant;
    if (at == 0) {
        return LOG10_FLOOR;
    }
    if (at < 32) {
        return (int16_t)(tables->table0[at] + LOG10PRECISE_E0);
    }
    if (at < 256) {
        if (at <= h + 1U) { /* 256x is an entry of table 2 */
            return (int16_t)(tables->table2[at - 5U] + LOG10PRECISE_E2);
        }
        if (h >= 127U) { /* table 2 holds 128x, on an entry or halfway */
            return log10precise_line(tables->table2 + ((at >> 1) - 5U), (uint16_t)((at & 1U) << 7), 128,
                                     LOG10PRECISE_C8);
        }
        if (at < 64) {
            return (int16_t)(tables->table1[at - 4U] + LOG10PRECISE_E1);
        }
    }
    if (at >= 8192) {
        return log10precise_line(tables->table2 + ((at >> 8) - 5U), (uint16_t)(at & 0xFFU), 128, 0);
    }
    if (at >= 4096) {
        shifted = (uint16_t)(at << 1);
        constant = LOG10PRECISE_C1;
    } else if (at >= 2048) {
        shifted = (uint16_t)(at << 2);
        constant = LOG10PRECISE_C2;
    } else if (at >= 1024) {
        shifted = (uint16_t)(at << 3);
        constant = LOG10PRECISE_C3;
    } else if (at >= 512) {
        shifted = (uint16_t)(at << 4);
        rounding = 128;
        constant = 0;
    } else if (at >= 256) {
        shifted = (uint16_t)(at << 5);
        constant = LOG10PRECISE_C5;
    } else if (at >= 128) {
        shifted = (uint16_t)(at << 6);
        constant = LOG10PRECISE_C6;
    } else {
        shifted = (uint16_t)(at << 7);
        rounding = 128;
        constant = LOG10PRECISE_C7;
    }
    return log10precise_line(tables->table1 + ((shifted >> 8) - 4U), (uint16_t)(shifted & 0xFFU), rounding,
                             constant);
}

/* log10power's constants, in 1/65536 dB: p = W * 4^m with W in
 * 4096..16383 adds K(m) = LOG10POWER_KSTEP * m + LOG10POWER_KDB0(db0),
 * that is (2m + 4) * 10*log10(2) dB less 10*log10(db0) dB, and 0.85 units
 * (0.5 that rounds, 0.35 that centres the error). LOG10POWER_KDB0 works it
 * out from db0 as log10power.S does, in the same integers: db0 = 2^n * f
 * with f in 1..2, 10*log10(2^n) dB is n * 197283, 10*log10(f) dB is
 * 65536 * 10/ln(10) * ln(f), with ln(f) = 2 atanh(s), s = (f - 1) /
 * (f + 1), to s^7 in 16 fraction bits. A constant expression for a
 * constant db0; every value fits 32 bits. */
#define LOG10POWER_KSTEP 394566L
#define LOG10POWER_ROUNDING 218L
#define LOG10POWER_N(db0)                                                                                   \
    (10L + ((((long)(db0) >> 11) + 65535L) >> 16) + ((((long)(db0) >> 12) + 65535L) >> 16) +              \
     ((((long)(db0) >> 13) + 65535L) >> 16) + ((((long)(db0) >> 14) + 65535L) >> 16) +                      \
     ((((long)(db0) >> 15) + 65535L) >> 16))
#define LOG10POWER_NUM(db0) (((long)(db0) - (1L << LOG10POWER_N(db0))) << 16)
#define LOG10POWER_DEN(db0) ((long)(db0) + (1L << LOG10POWER_N(db0)))
#define LOG10POWER_Q(db0) (LOG10POWER_NUM(db0) / LOG10POWER_DEN(db0))
#define LOG10POWER_S(db0)                                                                                   \
    (LOG10POWER_Q(db0) + ((2L * (LOG10POWER_NUM(db0) - (LOG10POWER_Q(db0) * LOG10POWER_DEN(db0)))) /          \
                          LOG10POWER_DEN(db0)))
#define LOG10POWER_U(db0) (((LOG10POWER_S(db0) * LOG10POWER_S(db0)) + 32768L) >> 16)
#define LOG10POWER_H5(db0) (13107L + (((LOG10POWER_U(db0) * 9362L) + 32768L) >> 16))
#define LOG10POWER_H3(db0) (21845L + (((LOG10POWER_U(db0) * LOG10POWER_H5(db0)) + 32768L) >> 16))
#define LOG10POWER_H1(db0) (65536L + (((LOG10POWER_U(db0) * LOG10POWER_H3(db0)) + 32768L) >> 16))
#define LOG10POWER_LN(db0) (((LOG10POWER_S(db0) * LOG10POWER_H1(db0)) + 16384L) >> 15)
#define LOG10POWER_LOG(db0) ((4L * LOG10POWER_LN(db0)) + (((LOG10POWER_LN(db0) * 22475L) + 32768L) >> 16))
#define LOG10POWER_KDB0(db0) ((197283L * (4L - LOG10POWER_N(db0))) - LOG10POWER_LOG(db0) + LOG10POWER_ROUNDING)

/* log10power: p shifted by an even count 2m into W, 4096..16383 (the bits
 * shifted out dropped), read on table 1 at W / 16 between the entry below
 * and the next, the step's low byte as d (35 to 135 units there), and
 * y = floor((e0 * 256 + t * d) / 2) + K(m) in 1/65536 dB, the level
 * floor(y / 256). kdb0 is LOG10POWER_KDB0 of the tables' db0. */
static inline int16_t log10power_of(const int16_t *table1, int32_t kdb0, uint32_t p)
{
    unsigned b = 0; /* the leading bit of p */
    uint32_t v = p;
    int32_t m;
    uint32_t w;
    if (p == 0) {
        return LOG10_FLOOR;
    }
    if (v >= 0x10000UL) {
        v >>= 16;
        b += 16;
    }
    if (v >= 0x100UL) {
        v >>= 8;
        b += 8;
    }
    if (v >= 0x10UL) {
        v >>= 4;
        b += 4;
    }
    if (v >= 4UL) {
        v >>= 2;
        b += 2;
    }
    if (v >= 2UL) {
        b += 1;
    }
    if (b >= 12) {
        m = (int32_t)((b - 12U) >> 1);
        w = p >> (2U * (unsigned)m);
    } else {
        m = -(int32_t)((13U - b) >> 1);
        w = p << (2U * (unsigned)-m);
    }
    {
        const int16_t *entry = table1 + ((w >> 8) - 4U);
        const int32_t e0 = entry[0];
        const int32_t d = (int32_t)(uint8_t)((uint16_t)entry[1] - (uint16_t)entry[0]);
        const int32_t y = log10_floor_shift(e0 * 256 + (int32_t)(w & 0xFFU) * d, 1) + (int32_t)(LOG10POWER_KSTEP * m) + kdb0;
        return (int16_t)log10_floor_shift(y, 8);
    }
}

#endif /* LOG10LEVELS_H */
