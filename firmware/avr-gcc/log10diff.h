/* SPDX-License-Identifier: 0BSD */
/* log10diff: the power difference of two 8.8 dB levels, 10 * log10(10^(a /
 * 10 dB) - 10^(b / 10 dB)), within 0.004 dB: a level with a noise floor
 * taken out. The routine is log10diff.S; build it with the program
 * (avr-gcc -mmcu=PART -Os app.c log10diff.S).
 */
#ifndef LOG10DIFF_H
#define LOG10DIFF_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* -32768, silence, where a is not above b (nothing is left above the
 * floor) or the difference falls below -32768; b = -32768, silence, takes
 * nothing from a. */
int16_t log10diff(int16_t a, int16_t b);

#ifdef __cplusplus
}
#endif

#endif /* LOG10DIFF_H */
