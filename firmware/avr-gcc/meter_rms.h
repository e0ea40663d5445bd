/* SPDX-License-Identifier: 0BSD */
/* meter_rms: the RMS level of a signal, from a running mean square of its
 * samples: each update moves the mean square toward the square of the new
 * sample by 1/2^shift of the way (a first-order filter whose time constant
 * is about 2^shift samples). Nothing is rounded away: the step's fraction
 * of a unit stays in the state and adds to the next, so that the mean
 * square, averaged over time, is the mean of the squares, at low levels
 * too, and a steady signal is reached exactly. Samples are signed 16-bit,
 * such as a left-adjusted ADC reading less its mid-scale; squares are at
 * most 2^30. The level of the RMS, 20*log10(rms / db0) = 10*log10(mean
 * square / db0^2), comes from log10power, without a square root. Build
 * meter_rms.c with the program, and log10power.S with it.
 */
#ifndef METER_RMS_H
#define METER_RMS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The mean square is mean_square + r / 2^shift, 0 <= r < 2^shift; the
 * reading is mean_square. fraction holds r in n = (shift + 7) / 8 bytes:
 * the low n - 1 of them hold r's low bits, the top one r's other bits
 * moved up to the top of the byte (by 8n - shift), where meter_rms_step
 * adds them without a shift. */
struct meter_rms {
    uint32_t mean_square;
    uint32_t fraction;
    uint8_t shift;
    uint8_t factor; /* 2^(8n - shift), for meter_rms_step */
};

/* Starts from silence (a mean square of 0); shift from 0 to 31. */
void meter_rms_init(struct meter_rms *rms, uint8_t shift);

/* One sample into the mean square. */
void meter_rms_update(struct meter_rms *rms, int16_t sample);

/* The level of the RMS in 8.8 dB, db0 that of logarithm.h: log10power of
 * the mean square (METER_FLOOR of meter_offset.h, -32768, for silence). */
int16_t meter_rms_level(const struct meter_rms *rms);

#ifdef __cplusplus
}
#endif

#endif /* METER_RMS_H */
