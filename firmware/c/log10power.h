/* SPDX-License-Identifier: 0BSD */
/* log10power: the level 10*log10(p / db0^2) of a power p (a mean square),
 * in 8.8 dB (256 units a dB), from table 1 of logarithm.h: an RMS meter
 * that keeps the mean of x^2 gets the level of its RMS without a square
 * root. In portable C: build log10power.c and log10tables.c with the
 * program (cc -Os -I DIR app.c log10power.c log10tables.c, DIR holding the
 * logarithm.h that logtable-c writes). The same level as the AVR routine
 * for every p.
 */
#ifndef LOG10POWER_H
#define LOG10POWER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* p = 0 gives -32768, below every level; any other p its level, p above
 * dbmax^2 included (the avr folder's README gives the error). */
int16_t log10power(uint32_t p);

#ifdef __cplusplus
}
#endif

#endif /* LOG10POWER_H */
