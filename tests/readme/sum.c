/* SPDX-License-Identifier: MIT */
/* A whole program around the avr-gcc README's lines for log10sum, built
 * with its line for the routine. */
#include "log10sum.h"

volatile int16_t input = -1536;
volatile int16_t output;

int main(void)
{
    const int16_t left = input;
    const int16_t right = input;
    int16_t both = log10sum(left, right);   /* two equal levels: 3.01 dB more */
    output = both;
    return 0;
}
