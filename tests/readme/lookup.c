/* SPDX-License-Identifier: MIT */
/* A whole program that needs nothing but log10lookup.S and logarithm.h,
 * built with the avr-gcc README's line for that. */
#include <avr/pgmspace.h>

#include "logarithm.h"
#include "log10lookup.h"

volatile uint16_t input = 4096;
volatile int16_t output;
volatile int16_t first_entry;

int main(void)
{
    output = log10lookup(input);
    first_entry = (int16_t)pgm_read_word(&TLog10p2[0]);
    return 0;
}
