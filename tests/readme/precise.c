/* SPDX-License-Identifier: MIT */
/* A whole program around the avr-gcc README's lines for log10precise
 * (each fragment marked there stands here, line for line, in its order),
 * built with the README's line for the routine. */
#include "log10precise.h"

volatile uint16_t input = 4096;
volatile int16_t output;

static void first_look(uint16_t x)
{
    int16_t level = log10precise(x);  /* 8.8 dB: 256 units a dB */
    output = level;
}

static void the_precise_level(uint16_t x)
{
    int16_t level = log10precise(x);  /* 8.8 dB */
    output = level;
}

int main(void)
{
    first_look(input);
    the_precise_level(input);
    return 0;
}
