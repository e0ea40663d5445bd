/* SPDX-License-Identifier: MIT */
/* A whole program around the avr-gcc README's lines for log10diff, built
 * with its line for the routine. */
#include "log10diff.h"

volatile int16_t input = -1536;
volatile int16_t floor_input = -4096;
volatile int16_t output;

int main(void)
{
    const int16_t reading = input;
    const int16_t noise_floor = floor_input;
    int16_t signal = log10diff(reading, noise_floor);   /* -32768: nothing above the floor */
    output = signal;
    return 0;
}
