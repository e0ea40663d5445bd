/* SPDX-License-Identifier: MIT */
/* A whole program around the avr-gcc README's lines for meter_agc, built
 * with its line for the helper. */
#include "meter_agc.h"

volatile int16_t input = 20000;
volatile int16_t input_level = -30 * 256;
volatile int16_t output;

int main(void)
{
    const int16_t sample = input;
    const int16_t level = input_level;
    static const struct meter_agc_settings settings = {
        -10 * 256,                      /* target: -10 dB */
        30 * 256,                       /* at most +30 dB of gain */
        -50 * 256,                      /* squelch: no rise below -50 dB */
        METER_AGC_DB_PER_SECOND(200),   /* attack: the gain falls 200 dB/s */
        METER_AGC_DB_PER_SECOND(20),    /* release: it rises 20 dB/s */
        500};                           /* ticks a second */
    struct meter_agc agc;
    meter_agc_init(&agc, &settings, 0);          /* from 0 dB */
    int16_t gain = meter_agc_update(&agc, level);   /* once a tick, the input's level */
    int16_t out = meter_agc_apply(&agc, sample);    /* every sample */
    output = (int16_t)(out + gain);
    return 0;
}
