/* SPDX-License-Identifier: MIT */
/* The tone of the weighting's and the sound level meter's test programs:
 * TONE_TABLE, defined by the test, is 257 samples of a quarter of a sine
 * from 0 to its peak (quarter_sine.hpp makes it); sine(phase) reads it
 * with linear interpolation over 8 fraction bits, mirrored and negated for
 * the other three quarters, a full turn being 2^32.
 */
#ifndef QUARTER_SINE_H
#define QUARTER_SINE_H

#include <avr/pgmspace.h>
#include <stdint.h>

static const int16_t quarter_sine[257] PROGMEM = {TONE_TABLE};

static int16_t sine(uint32_t phase)
{
    const uint8_t quarter_of_turn = (uint8_t)(phase >> 30);
    uint32_t at = (phase >> 14) & 0xFFFFU;
    if (quarter_of_turn & 1U) {
        at = 65536UL - at;
    }
    const uint16_t i = (uint16_t)(at >> 8);
    int16_t s = (int16_t)pgm_read_word(&quarter_sine[i]);
    if (i < 256U) {
        const int16_t next = (int16_t)pgm_read_word(&quarter_sine[i + 1U]);
        s = (int16_t)(s + (int16_t)(((int32_t)(next - s) * (uint8_t)at) >> 8));
    }
    return quarter_of_turn & 2U ? (int16_t)-s : s;
}

#endif /* QUARTER_SINE_H */
