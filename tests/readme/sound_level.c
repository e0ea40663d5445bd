/* SPDX-License-Identifier: MIT */
/* A whole program around the avr-gcc README's lines for
 * meter_sound_level (the fragment marked there stands here, line for
 * line, in its order). */
#include "meter_sound_level.h"
#include "meter_weighting_rates.h"

volatile int16_t input = -12345;
volatile int16_t output;

static void a_sound_level_meter(int16_t sample)
{
    static const struct meter_weighting_coefficients k = METER_WEIGHTING_9615;
    static const struct meter_time_weights t = {55651u, 7, 55814u, 10};  /* 9615 / 8 */
    struct meter_sound_level meter;
    meter_sound_level_init(&meter, &k, &t);
    meter_sound_level_update(&meter, sample);     /* every sample */
    int16_t laf = meter_sound_level_a(&meter, meter_sound_level_mean_square(&meter.fast));
    int16_t lafmax = meter_sound_level_a(&meter, meter.fast_range.most);
    int16_t lcpeak = meter_sound_level_c(&meter, meter.c_peak.most);
    int16_t laeq = meter_sound_level_leq(&meter);
    meter_sound_level_restart(&meter);            /* a new period */
    output = (int16_t)(laf ^ lafmax ^ lcpeak ^ laeq);
}

int main(void)
{
    a_sound_level_meter(input);
    return 0;
}
