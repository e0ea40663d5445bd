/* SPDX-License-Identifier: 0BSD */
/* log10inverse in portable C: the x of an 8.8 dB level for the db0 of
 * logarithm.h, x = db0 * 10^(y / 20 dB) rounded and held within 0 to
 * 65535, the x that log10inverse.S gives on an AVR for every y. Build
 * log10inverse.c with the program, logarithm.h on the include path (it
 * takes log10rm alone).
 */
#ifndef LOG10INVERSE_H
#define LOG10INVERSE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

uint16_t log10inverse(int16_t y);

#ifdef __cplusplus
}
#endif

#endif /* LOG10INVERSE_H */
