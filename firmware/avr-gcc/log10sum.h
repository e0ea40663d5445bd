/* SPDX-License-Identifier: 0BSD */
/* log10sum: the power sum of two 8.8 dB levels, 10 * log10(10^(a / 10 dB)
 * + 10^(b / 10 dB)), within 0.004 dB: the level of two uncorrelated
 * signals together. The routine is log10sum.S; build it with the program
 * (avr-gcc -mmcu=PART -Os app.c log10sum.S).
 */
#ifndef LOG10SUM_H
#define LOG10SUM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Two equal levels give 3.01 dB more (771 units); -32768, silence, adds
 * nothing; a sum above 32767 is 32767. */
int16_t log10sum(int16_t a, int16_t b);

#ifdef __cplusplus
}
#endif

#endif /* LOG10SUM_H */
