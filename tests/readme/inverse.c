/* SPDX-License-Identifier: MIT */
/* A whole program around the avr-gcc README's lines for log10inverse,
 * built with its line for the routine. */
#include "log10inverse.h"

volatile uint16_t output;

int main(void)
{
    uint16_t x = log10inverse(-6 * 256);   /* -6 dB: 16,423 with db0 32768 */
    output = x;
    return 0;
}
