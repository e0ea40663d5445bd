/* SPDX-License-Identifier: 0BSD */
/* log10precise: the level of a 16-bit x in 8.8 dB (256 units a dB), within
 * 0.006 dB of 20*log10(x/db0), from the tables of logarithm.h. The routine
 * is log10precise.S; build it with the program (avr-gcc -mmcu=PART -Os -I
 * DIR app.c log10precise.S, DIR holding the logarithm.h that logtable-c
 * writes).
 */
#ifndef LOG10PRECISE_H
#define LOG10PRECISE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* x = 0 gives -32768, the floor of every routine (METER_FLOOR,
 * meter_offset.h). x above 256 * (log10rr2 / 256) + 255, beyond the end
 * of table 2, is read as that x. 0xFF00 is -1 dB. */
int16_t log10precise(uint16_t x);

#ifdef __cplusplus
}
#endif

#endif /* LOG10PRECISE_H */
