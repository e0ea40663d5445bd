/* SPDX-License-Identifier: 0BSD */
/* log10precise: the level of a 16-bit x in 8.8 dB (256 units a dB), within
 * 0.006 dB of 20*log10(x/db0), from the tables of logarithm.h. In portable
 * C: build log10precise.c and log10tables.c with the program (cc -Os -I
 * DIR app.c log10precise.c log10tables.c, DIR holding the logarithm.h that
 * logtable-c writes). The same level as the AVR routine for every x.
 */
#ifndef LOG10PRECISE_H
#define LOG10PRECISE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* x = 0 gives -32768, below every level. x above 256 * (log10rr2 / 256)
 * + 255, beyond the end of table 2, is read as that x. 0xFF00 is -1 dB. */
int16_t log10precise(uint16_t x);

#ifdef __cplusplus
}
#endif

#endif /* LOG10PRECISE_H */
