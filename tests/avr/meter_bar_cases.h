/* SPDX-License-Identifier: MIT */
/* The cases of the meter_bar test: a level and a peak, and the bar that
 * meter_bar.h describes for them, as the cells lit (the cells whose top
 * the level reaches) and the cell of the peak's mark (the highest cell
 * whose top the peak reaches; 0 for none). Cell k's top is
 * -60 dB + 1.5 k dB, -15360 + 384 k units: cell 1's is -14976, cell 20's
 * -7680 (-30 dB), cell 24's -6144 (-24 dB), cell 40's 0. The test program
 * (meter_bar_test.c) reads the first two columns, the host test
 * (simulated_bar_test.cpp) all four.
 */
#ifndef METER_BAR_CASES_H
#define METER_BAR_CASES_H

#include <stdint.h>

struct meter_bar_case {
    int16_t level;
    int16_t peak;
    uint8_t lit;
    uint8_t mark;
};

static const struct meter_bar_case meter_bar_cases[] = {
    {INT16_MIN, INT16_MIN, 0, 0}, /* silence */
    {-14977, -14977, 0, 0},       /* a unit below cell 1's top */
    {-14976, INT16_MIN, 1, 0},    /* on cell 1's top: lit */
    {INT16_MIN, -14976, 0, 1},    /* a peak on cell 1's top: its mark in the first cell */
    {-7681, -7681, 19, 19},       /* a unit below cell 20's top; the mark on the last '=' */
    {-7680, -6144, 20, 24},       /* -30 dB, and the peak at -24 dB */
    {-6144, -7680, 24, 20},       /* a peak below the level marks inside the lit cells */
    {-1, 32767, 39, 40},          /* a unit below 0 dB; a peak above 0 dB marks the top cell */
    {0, 0, 40, 40},               /* 0 dB fills the bar */
    {32767, INT16_MIN, 40, 0},    /* above 0 dB, no more than the 40 cells */
};

#define METER_BAR_CASES (sizeof meter_bar_cases / sizeof meter_bar_cases[0])

#endif /* METER_BAR_CASES_H */
