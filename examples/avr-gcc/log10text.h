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
 * length, 4 to 7 (the NUL not counted). The level is rounded to the
 * nearest hundredth, halves up (toward plus infinity); a minus sign only
 * when the rounded level is below zero, so -1 (-0.004 dB) gives "0.00". */
uint8_t log10text(int16_t level, char *text);

#ifdef __cplusplus
}
#endif

#endif /* LOG10TEXT_H */
