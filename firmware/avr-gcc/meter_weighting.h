/* SPDX-License-Identifier: 0BSD */
/* meter_weighting: the A and C frequency weightings of a sound level
 * meter, in fixed point, for any sample rate from 8 to 48 kHz. Each update
 * takes one signed 16-bit sample and gives its C-weighted and its
 * A-weighted sample; the unweighted sample itself is the Z weighting.
 *
 * The C weighting is two high passes at 20.6 Hz and two low passes near
 * 12.2 kHz, and the A weighting adds high passes at 107.7 and 737.9 Hz to
 * it, the poles of the standard's formulae. A high pass tracks what lies
 * below its pole in a 32-bit state with 16 fraction bits and takes it from
 * the sample, so that its rounding stays in the state; a low pass carries
 * the fraction that its rounding drops into the next sample. The two low
 * passes of a rate are tuned so that the responses follow the formulae up
 * to a third of the sample rate, where a first-order section cannot stay
 * on the analogue curve.
 *
 * The weighted samples are half the input's unit times the filters' gain
 * at 1 kHz, which leaves room for the A weighting's rise above 1 kHz at
 * full scale: add the coefficients' a_offset or c_offset (8.8 dB) to a
 * level of them (meter_offset) to get the weighted level, 0 dB of the
 * formulae at 1 kHz. meter_weighting_rates.h holds the coefficients of
 * the common sample rates; tools/weighting_coefficients prints them for
 * any other. Build meter_weighting.c with the program.
 */
#ifndef METER_WEIGHTING_H
#define METER_WEIGHTING_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The weights of the sections at one sample rate, each a fraction of
 * 65536, and the levels that make the weighted samples' levels those of
 * the formulae. */
struct meter_weighting_coefficients {
    uint16_t high_pass_20;   /* the two high passes at 20.6 Hz */
    uint16_t high_pass_108;  /* A: 107.7 Hz */
    uint16_t high_pass_738;  /* A: 737.9 Hz */
    uint16_t low_pass[2];    /* the two low passes, tuned near 12.2 kHz */
    int16_t a_offset;        /* 8.8 dB */
    int16_t c_offset;        /* 8.8 dB */
};

struct meter_weighting {
    int32_t high[4];           /* what lies below each high pass, 16 fraction bits */
    int16_t low[2];            /* each low pass's last output */
    uint16_t low_fraction[2];  /* and the fraction its rounding dropped */
    int16_t c;                 /* the last C-weighted sample */
    int16_t a;                 /* the last A-weighted sample */
    struct meter_weighting_coefficients k;
};

/* Starts from silence with the coefficients of a rate. */
void meter_weighting_init(struct meter_weighting *weighting, const struct meter_weighting_coefficients *k);

/* One sample in; weighting->c and weighting->a are its weighted samples. */
void meter_weighting_update(struct meter_weighting *weighting, int16_t sample);

#ifdef __cplusplus
}
#endif

#endif /* METER_WEIGHTING_H */
