/* SPDX-License-Identifier: 0BSD */
/* log10diff in portable C: the power difference of two 8.8 dB levels,
 * 10 * log10(10^(a / 10 dB) - 10^(b / 10 dB)), within 0.004 dB, the
 * difference that log10diff.S gives on an AVR for every pair. Build
 * log10diff.c with the program; it needs no logarithm.h.
 */
#ifndef LOG10DIFF_H
#define LOG10DIFF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A level less a noise floor: -32768, silence, where a is not above b or
 * the difference falls below the format; b = -32768 gives a. */
int16_t log10diff(int16_t a, int16_t b);

#ifdef __cplusplus
}
#endif

#endif /* LOG10DIFF_H */
