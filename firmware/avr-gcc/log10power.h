/* SPDX-License-Identifier: 0BSD */
/* log10power: the level 10*log10(p / db0^2) of a power p (a mean square),
 * in 8.8 dB (256 units a dB), from table 1 of logarithm.h: an RMS meter
 * that keeps the mean of x^2 gets the level of its RMS without a square
 * root. The routine is log10power.S; build it with the program (avr-gcc
 * -mmcu=PART -Os -I DIR app.c log10power.S, DIR holding the logarithm.h
 * that logtable-c writes).
 */
#ifndef LOG10POWER_H
#define LOG10POWER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* p = 0 gives -32768 (METER_FLOOR, meter_offset.h), below every level;
 * any other p its level, p above dbmax^2 included (firmware/avr/README.md
 * gives the error). */
int16_t log10power(uint32_t p);

#ifdef __cplusplus
}
#endif

#endif /* LOG10POWER_H */
