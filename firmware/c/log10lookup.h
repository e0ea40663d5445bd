/* SPDX-License-Identifier: 0BSD */
/* log10lookup: the level of a 16-bit x in 8.8 dB (256 units a dB), from
 * the tables of logarithm.h, the line between the two entries around x.
 * In portable C: build log10lookup.c and log10tables.c with the program
 * (cc -Os -I DIR app.c log10lookup.c log10tables.c, DIR holding the
 * logarithm.h that logtable-c writes). The same level as the AVR routine
 * for every x.
 */
#ifndef LOG10LOOKUP_H
#define LOG10LOOKUP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* x above log10rr2 (dbmax) is read as log10rr2. 0xFF00 is -1 dB. x = 0
 * gives -32768, below every level. */
int16_t log10lookup(uint16_t x);

#ifdef __cplusplus
}
#endif

#endif /* LOG10LOOKUP_H */
