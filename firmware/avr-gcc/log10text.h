/* SPDX-License-Identifier: 0BSD */
/* log10text: a level in 8.8 dB (as log10lookup gives it) as decimal text
 * with two decimals, "-12.34", "0.00", "128.00", and a NUL after it.
 * Build it with the program: avr-gcc -mmcu=PART -Os app.c log10text.c.
 */
#ifndef LOG10TEXT_H
#define LOG10TEXT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Room for the longest text, "-128.00", and its NUL. */
#define LOG10TEXT_SIZE 8

/* Writes the text of level into text[0..LOG10TEXT_SIZE) and returns its
 * length, 4 to 7 (the NUL not counted): the level rounded to the nearest
 * hundredth of a dB, halves up, with a minus sign only when that is below
 * zero. ../avr/README.md ("Levels as text") gives the rule. */
uint8_t log10text(int16_t level, char *text);

#ifdef __cplusplus
}
#endif

#endif /* LOG10TEXT_H */
