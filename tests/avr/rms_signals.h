/* SPDX-License-Identifier: MIT */
/* The signals of the mean-square bias test, made the same way on the
 * simulated part (rms_bias_test.c, C) and on the host
 * (simulated_rms_bias_test.cpp, C++): a 1 kHz sine at 8 kHz and noise,
 * at a low level or in whole codes of a 10-bit ADC read left-adjusted.
 *
 * The noise is near-Gaussian: the sum of four uniform 12-bit values
 * (xorshift32, seeded), less their mean, standard deviation 2365. A sample
 * is step * round(unit * gain / 2^bits), unit the sine's value (peaks of
 * 32767) or the noise's; step is 1, or 64 for the ADC's codes.
 */
#ifndef RMS_SIGNALS_H
#define RMS_SIGNALS_H

#include <stdint.h>

enum { RMS_SINE, RMS_NOISE };

struct rms_signal {
    uint32_t state; /* xorshift32 */
    uint8_t shape;
    uint8_t phase; /* of the sine, in eighths of its period */
    uint8_t bits;
    uint8_t step;
    uint16_t gain;
};

static inline void rms_signal_start(struct rms_signal *s, uint8_t shape, uint16_t gain, uint8_t bits, uint8_t step)
{
    s->state = 20270104UL;
    s->shape = shape;
    s->phase = 0;
    s->bits = bits;
    s->step = step;
    s->gain = gain;
}

static inline uint32_t rms_random(struct rms_signal *s)
{
    uint32_t x = s->state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s->state = x;
    return x;
}

/* 32767 sin(2 pi n / 8 + 0.3), rounded */
static inline int32_t rms_sine(uint8_t n)
{
    switch (n & 7U) {
    case 0:
        return 9683;
    case 1:
        return 28982;
    case 2:
        return 31304;
    case 3:
        return 15288;
    case 4:
        return -9683;
    case 5:
        return -28982;
    case 6:
        return -31304;
    default:
        return -15288;
    }
}

static inline int16_t rms_next(struct rms_signal *s)
{
    int32_t unit;
    if (s->shape == RMS_SINE) {
        unit = rms_sine(s->phase++);
    } else {
        const uint32_t a = rms_random(s);
        const uint32_t b = rms_random(s);
        unit = (int32_t)((a >> 20) + ((a >> 4) & 0xFFFU) + (b >> 20) + ((b >> 4) & 0xFFFU)) - 4 * 2048;
    }
    /* unit * gain is below 2^31 for the gains the tests use */
    const int32_t scaled = (unit * (int32_t)s->gain + ((int32_t)1 << (s->bits - 1))) >> s->bits;
    return (int16_t)(scaled * s->step);
}

#endif
