/* SPDX-License-Identifier: MIT */
/* A whole program around the avr-gcc README's lines for log10gain, built
 * with its line for the routine. */
#include "log10gain.h"

volatile int16_t input = 20000;
volatile int16_t output;

int main(void)
{
    const int16_t sample = input;
    uint32_t gain = log10gain(-6 * 256);            /* 32,846: 0.501 */
    int16_t out = log10gain_apply(sample, gain);
    output = out;
    return 0;
}
