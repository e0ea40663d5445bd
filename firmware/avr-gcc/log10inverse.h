/* SPDX-License-Identifier: 0BSD */
/* log10inverse: the x of an 8.8 dB level for the table's db0, the inverse
 * of the lookups: x = db0 * 10^(y / 20 dB), rounded, held within 0 to
 * 65535. The routine is log10inverse.S; build it with the program
 * (avr-gcc -mmcu=PART -Os -I DIR app.c log10inverse.S, DIR holding the
 * logarithm.h that logtable-c writes, of which it takes db0 alone).
 */
#ifndef LOG10INVERSE_H
#define LOG10INVERSE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* y in 256 units a dB: 0 gives db0, -1536 (-6 dB) about db0 / 2. The x
 * is the nearest whole number to the exact one or, for about one y in
 * 700, the one beside it (within 0.562 of the exact x). */
uint16_t log10inverse(int16_t y);

#ifdef __cplusplus
}
#endif

#endif /* LOG10INVERSE_H */
