/* SPDX-License-Identifier: MIT */
/* A whole program around the avr-gcc README's lines for log10power, built
 * with its line for the routine. */
#include "log10power.h"

volatile uint32_t input = 4194304UL;
volatile int16_t output;

int main(void)
{
    const uint32_t mean_square = input;
    int16_t level = log10power(mean_square);  /* 8.8 dB */
    output = level;
    return 0;
}
