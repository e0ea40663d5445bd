/* SPDX-License-Identifier: 0BSD */
/* log10lookup: the level of a 16-bit x in 8.8 dB (256 units a dB), from
 * the tables of logarithm.h. The routine is log10lookup.S; build it with
 * the program (avr-gcc -mmcu=PART -Os -I DIR app.c log10lookup.S, DIR
 * holding the logarithm.h that logtable-c writes).
 */
#ifndef LOG10LOOKUP_H
#define LOG10LOOKUP_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* x above log10rr2 (dbmax) is read as log10rr2. 0xFF00 is -1 dB. x = 0
 * gives -32768, the floor of every routine (METER_FLOOR, meter_offset.h). */
int16_t log10lookup(uint16_t x);

#ifdef __cplusplus
}
#endif

#endif /* LOG10LOOKUP_H */
