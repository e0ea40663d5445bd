/* SPDX-License-Identifier: 0BSD */
/* meter_sound_level: the readings of a sound level meter from one update
 * a sample: the A- and C-weighted samples (meter_weighting_step), the F
 * and S time-weighted mean squares of the A-weighted ones, their largest
 * and smallest over a period (meter_range: LAFmax, LAFmin, LASmax,
 * LASmin), the period's equivalent level (meter_leq: LAeq) and the
 * largest square of a C-weighted sample (LCpeak).
 *
 * The squares of the A-weighted samples are summed over blocks of
 * METER_SOUND_LEVEL_BLOCK samples, and each block's mean square goes
 * into the time weightings and the equivalent level: so a sample costs
 * the weighting, a square and a sum, and the time weightings run at an
 * eighth of the rate, on a state with 16 fraction bits whose step is
 * never rounded away. A block lasts 0.8 ms at 9615 samples a second,
 * against the 125 ms of F: the readings follow the exponentials of the
 * standard as closely as the levels show.
 *
 * The mean squares are kept in eighths of a unit of the weighted samples'
 * squares; meter_sound_level_a and _c give the levels of the formulae
 * (8.8 dB against db0 of logarithm.h). Build meter_sound_level.c with the
 * program, with meter_weighting.c, meter_weighting_step.S,
 * meter_time_weighting_step.S, meter_leq.c and log10power.S.
 */
#ifndef METER_SOUND_LEVEL_H
#define METER_SOUND_LEVEL_H

#include <stddef.h>
#include <stdint.h>

#include "meter_leq.h"
#include "meter_range.h"
#include "meter_weighting.h"

#ifdef __cplusplus
extern "C" {
#endif

#define METER_SOUND_LEVEL_BLOCK 8

/* A time weighting of the blocks' mean squares: the mean square times
 * 65536, moved toward each block's by coefficient / 2^(16 + shift) of the
 * way (meter_rms_tc.h gives the weight of a time constant; here the rate
 * is that of the blocks). */
struct meter_time_weighting {
    uint64_t mean_square;  /* eighths of a unit, times 65536 */
    uint16_t coefficient;
    uint8_t shift;         /* 1 to 15 */
};

struct meter_sound_level {
    struct meter_weighting weighting;
    uint32_t block;                 /* the sum of this block's A-weighted squares */
    uint8_t in_block;               /* its samples so far */
    struct meter_time_weighting fast;  /* F: 125 ms */
    struct meter_time_weighting slow;  /* S: 1 s */
    struct meter_range fast_range;  /* of F's mean square, in eighths: LAFmax, LAFmin */
    struct meter_range slow_range;  /* of S's */
    struct meter_range c_peak;      /* of the C-weighted samples' squares: LCpeak */
    struct meter_leq leq;           /* of the A-weighted samples, by whole blocks: LAeq */
};

/* The weights of F and S at the blocks' rate, the sample rate / 8. */
struct meter_time_weights {
    uint16_t fast_coefficient;
    uint8_t fast_shift;
    uint16_t slow_coefficient;
    uint8_t slow_shift;
};

/* From silence, with the weighting's coefficients of a rate and the time
 * weights of its blocks. */
void meter_sound_level_init(struct meter_sound_level *meter, const struct meter_weighting_coefficients *k,
                            const struct meter_time_weights *t);

/* One sample in. */
void meter_sound_level_update(struct meter_sound_level *meter, int16_t sample);

/* A new period for the ranges, the peak and the equivalent level. */
void meter_sound_level_restart(struct meter_sound_level *meter);

/* One block's mean square in eighths into a time weighting, which gives
 * its new mean square in eighths: meter_time_weighting_update in C,
 * meter_time_weighting_step in assembler (meter_time_weighting_step.S),
 * the same state in a fraction of the cycles, on every part. */
uint32_t meter_time_weighting_update(struct meter_time_weighting *t, uint32_t eighths);
uint32_t meter_time_weighting_step(struct meter_time_weighting *t, uint32_t eighths);

/* A time weighting's mean square, in eighths of a unit. */
static inline uint32_t meter_sound_level_mean_square(const struct meter_time_weighting *t)
{
    return (uint32_t)(t->mean_square >> 16);
}

/* The A-weighted level of a mean square in eighths (F, S, their ranges),
 * the C-weighted level of a C-weighted square (the peak), and LAeq of the
 * period so far: 8.8 dB, METER_FLOOR for silence. */
int16_t meter_sound_level_a(const struct meter_sound_level *meter, uint32_t eighths);
int16_t meter_sound_level_c(const struct meter_sound_level *meter, uint32_t square);
int16_t meter_sound_level_leq(const struct meter_sound_level *meter);

#ifdef __cplusplus
}
#endif

/* meter_time_weighting_step reads the mean square at offset 0, the
 * coefficient at 8 and the shift at 10. */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L) /* not C99's */
#ifdef __cplusplus
#define METER_TIME_WEIGHTING_ASSERT static_assert
#else
#define METER_TIME_WEIGHTING_ASSERT _Static_assert
#endif
METER_TIME_WEIGHTING_ASSERT(offsetof(struct meter_time_weighting, mean_square) == 0 &&
                                offsetof(struct meter_time_weighting, coefficient) == 8 &&
                                offsetof(struct meter_time_weighting, shift) == 10,
                            "meter_time_weighting_step: the layout of struct meter_time_weighting");
#undef METER_TIME_WEIGHTING_ASSERT
#endif

#endif /* METER_SOUND_LEVEL_H */
