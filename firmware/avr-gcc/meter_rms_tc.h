/* SPDX-License-Identifier: 0BSD */
/* meter_rms_tc: a running mean square with any time constant. Each update
 * moves the mean square toward the square of the new sample by the weight
 * w = coefficient / 2^(16 + shift) of the way, a first-order filter whose
 * time constant is -1 / ln(1 - w) samples. As in meter_rms, nothing is
 * rounded away: the step's fraction of a unit stays in the state, so that
 * the mean square, averaged over time, is the mean of the squares, and a
 * steady signal is reached exactly. For a time constant of T
 * seconds at R samples a second,
 *
 *     w = 1 - exp(-1 / (R * T)),
 *
 * and shift is the largest from 0 to 15 for which coefficient =
 * round(w * 2^(16 + shift)) stays at most 65535 (the README of this folder
 * gives both for the F and S weightings, 125 ms and 1 s, at 8, 16 and
 * 40 kHz). Samples are signed 16-bit; squares are at most 2^30. The level
 * is log10power of the mean square, as for meter_rms. Build meter_rms_tc.c
 * with the program, and log10power.S with it; meter_rms_tc_step.S too,
 * for meter_rms_tc_step.
 */
#ifndef METER_RMS_TC_H
#define METER_RMS_TC_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The mean square is mean_square + fraction / 2^(16 + shift), with
 * 0 <= fraction < 2^(16 + shift); the reading is mean_square. */
struct meter_rms_tc {
    uint32_t mean_square;
    uint32_t fraction;
    uint16_t coefficient;
    uint8_t shift;
};

/* Starts from silence; coefficient 1 to 65535, shift 0 to 15. */
void meter_rms_tc_init(struct meter_rms_tc *rms, uint16_t coefficient, uint8_t shift);

/* One sample into the mean square. */
void meter_rms_tc_update(struct meter_rms_tc *rms, int16_t sample);

/* meter_rms_tc_update in assembler (meter_rms_tc_step.S, avr-gcc): the
 * same state after every sample, in a fraction of the cycles on the parts
 * with the multiplier; on the others, a jump to meter_rms_tc_update. */
void meter_rms_tc_step(struct meter_rms_tc *rms, int16_t sample);

/* The level of the RMS in 8.8 dB: log10power of the mean square. */
int16_t meter_rms_tc_level(const struct meter_rms_tc *rms);

#ifdef __cplusplus
}
#endif

/* meter_rms_tc_step reads the mean square at offset 0, the fraction at 4,
 * the coefficient at 8 and the shift at 10. */
#ifdef __cplusplus
static_assert(offsetof(struct meter_rms_tc, mean_square) == 0 && offsetof(struct meter_rms_tc, fraction) == 4 &&
                  offsetof(struct meter_rms_tc, coefficient) == 8 && offsetof(struct meter_rms_tc, shift) == 10,
              "meter_rms_tc_step: the layout of struct meter_rms_tc");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L /* C99 has no static assertion */
_Static_assert(offsetof(struct meter_rms_tc, mean_square) == 0 && offsetof(struct meter_rms_tc, fraction) == 4 &&
                   offsetof(struct meter_rms_tc, coefficient) == 8 && offsetof(struct meter_rms_tc, shift) == 10,
               "meter_rms_tc_step: the layout of struct meter_rms_tc");
#endif

#endif /* METER_RMS_TC_H */
