/* SPDX-License-Identifier: 0BSD */
/* log10sum in portable C: the power sum of two 8.8 dB levels,
 * 10 * log10(10^(a / 10 dB) + 10^(b / 10 dB)), within 0.003 dB, the sum
 * that log10sum.S gives on an AVR for every pair. Build log10sum.c with the
 * program; it needs no logarithm.h.
 */
#ifndef LOG10SUM_H
#define LOG10SUM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int16_t log10sum(int16_t a, int16_t b);

#ifdef __cplusplus
}
#endif

#endif /* LOG10SUM_H */
