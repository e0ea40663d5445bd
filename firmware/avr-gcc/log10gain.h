/* SPDX-License-Identifier: 0BSD */
/* log10gain: the gain of an 8.8 dB level in Q8.16, 65536 * 10^(y / 20 dB),
 * for a fader or an automatic gain control: 65536 is a gain of one (0 dB),
 * 1 the least, -96.33 dB, and 2^24 - 1 the most, +48.16 dB; a level below
 * -102.35 dB gives 0, one above +48.16 dB 2^24 - 1. Within 0.0001 % of the
 * exact gain (0.00001 dB). A 16-bit sample s scaled by it is
 * (s * gain) / 65536, a 16 by 24-bit product (log10gain_apply). Build
 * log10gain.c with the program.
 */
#ifndef LOG10GAIN_H
#define LOG10GAIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define LOG10GAIN_ONE 65536UL

uint32_t log10gain(int16_t y);

/* s * gain / 65536, rounded down, held within -32768 to 32767. */
int16_t log10gain_apply(int16_t s, uint32_t gain);

#ifdef __cplusplus
}
#endif

#endif /* LOG10GAIN_H */
