/* SPDX-License-Identifier: MIT */
/* The inputs of the meter helper test, read by the test program on the
 * simulated part (meter_helpers_test.c, C) and by the host test that
 * checks its output against the host model (simulated_meter_test.cpp,
 * C++): the same cases, the same values in the same order on both sides.
 *
 * A sequence is a list of segments, each `length` values long: a for the
 * first `on` values of every `period`, b for the rest (a step when on =
 * period, bursts when on is small), plus, where noise is not 0, a
 * pseudo-random value shifted right by noise - 1 (16-bit Galois LFSR,
 * taps 0xB400, one step a value, the same seed for every case).
 */
#ifndef METER_SEQUENCES_H
#define METER_SEQUENCES_H

#include <stdint.h>
#include <string.h>

/* On the part the tables stay in program memory (the ATtiny4313 has 256
 * bytes of RAM), and a segment or case is copied out when it is used. */
#ifdef __AVR__
#include <avr/pgmspace.h>
#define METER_ROM PROGMEM
#define METER_COPY memcpy_P
#else
#define METER_ROM
#define METER_COPY memcpy
#endif

struct meter_segment {
    int16_t a;
    int16_t b;
    uint16_t on;
    uint16_t period;
    uint16_t length;
    uint8_t noise;
};

#define METER_DB(d) ((int16_t)((d) * 256))

/* Levels in 8.8 dB for the peak hold and the smoothing: silence, steps up
 * and down (to and from both ends of the range), bursts of 1 to 3 ticks,
 * and noise. */
static const struct meter_segment meter_level_sequence[] METER_ROM = {
    {INT16_MIN, INT16_MIN, 1, 1, 150, 0},
    {0, 0, 1, 1, 300, 0},
    {METER_DB(-40), 0, 1, 1, 400, 0},
    {METER_DB(30), 0, 1, 1, 150, 0},
    {INT16_MAX, 0, 1, 1, 100, 0},
    {INT16_MIN, 0, 1, 1, 2300, 0},
    {METER_DB(-6), METER_DB(-60), 3, 250, 1500, 0},
    {METER_DB(10), METER_DB(-20), 1, 40, 800, 0},
    {METER_DB(-30), 0, 1, 1, 1500, 3},
    {0, 0, 1, 1, 700, 1},
    {0, 0, 0, 0, 0, 0},
};

/* Samples for the mean square: silence, a full-scale square wave (both
 * extremes), a step in amplitude, silence again (the decay), bursts, full
 * noise and faint noise. */
static const struct meter_segment meter_sample_sequence[] METER_ROM = {
    {0, 0, 1, 1, 300, 0},
    {INT16_MAX, INT16_MIN, 1, 2, 1500, 0},
    {8192, -8192, 20, 40, 1200, 0},
    {0, 0, 1, 1, 1500, 0},
    {20000, 0, 30, 600, 1800, 0},
    {0, 0, 1, 1, 1200, 1},
    {0, 0, 1, 1, 800, 9},
    {0, 0, 0, 0, 0, 0},
};

enum { METER_PEAK, METER_SMOOTH, METER_RMS, METER_OFFSET };

/* A helper and its settings: hold ticks and fall per tick (peak), attack
 * and release shifts (smoothing), the shift (mean square), the offset as
 * a uint16_t (offset: the most either way, and -20 dB). */
struct meter_case {
    uint8_t helper;
    uint16_t first;
    uint16_t second;
};

static const struct meter_case meter_cases[] METER_ROM = {
    {METER_PEAK, 100, 30}, {METER_PEAK, 0, 1}, {METER_PEAK, 3, 0xFFFF}, {METER_PEAK, 0xFFFF, 0x200},
    {METER_SMOOTH, 0, 0},  {METER_SMOOTH, 2, 6}, {METER_SMOOTH, 7, 1}, {METER_SMOOTH, 15, 15},
    {METER_RMS, 0, 0},     {METER_RMS, 5, 0},   {METER_RMS, 12, 0},    {METER_RMS, 31, 0},
    {METER_OFFSET, 0x7FFF, 0}, {METER_OFFSET, 0x8000, 0}, {METER_OFFSET, 0xEC00, 0},
};

#define METER_CASES (sizeof meter_cases / sizeof meter_cases[0])

/* Walks a sequence value by value. */
struct meter_signal {
    const struct meter_segment *next; /* in the table */
    struct meter_segment segment;     /* the one being walked */
    uint16_t index;                   /* within it */
    uint16_t lfsr;
};

static inline void meter_start(struct meter_signal *signal, const struct meter_segment *sequence)
{
    signal->next = sequence;
    signal->segment.length = 0;
    signal->index = 0;
    signal->lfsr = 0xACE1;
}

static inline struct meter_case meter_case_at(uint8_t i)
{
    struct meter_case c;
    METER_COPY(&c, &meter_cases[i], sizeof c);
    return c;
}

/* The next value into *value; 0 at the end of the sequence. */
static inline uint8_t meter_next(struct meter_signal *signal, int16_t *value)
{
    while (signal->index == signal->segment.length) {
        METER_COPY(&signal->segment, signal->next, sizeof signal->segment);
        if (signal->segment.length == 0) {
            return 0;
        }
        ++signal->next;
        signal->index = 0;
    }
    const struct meter_segment *s = &signal->segment;
    uint16_t v = (uint16_t)(signal->index % s->period < s->on ? s->a : s->b);
    signal->lfsr = (uint16_t)((signal->lfsr >> 1) ^ ((signal->lfsr & 1u) ? 0xB400u : 0u));
    if (s->noise != 0) {
        v = (uint16_t)(v + (uint16_t)((int16_t)signal->lfsr >> (s->noise - 1)));
    }
    ++signal->index;
    *value = (int16_t)v;
    return 1;
}

#endif
