/* SPDX-License-Identifier: MIT */
/* A whole program around the avr-gcc README's lines for meter_weighting
 * (the fragment marked there stands here, line for line, in its order). */
#include "log10power.h"
#include "meter_offset.h"
#include "meter_weighting.h"
#include "meter_weighting_rates.h"

volatile int16_t input = -12345;
volatile int16_t output;

static int16_t frequency_weighting(int16_t sample)
{
    static const struct meter_weighting_coefficients k = METER_WEIGHTING_16000;
    struct meter_weighting weighting;
    meter_weighting_init(&weighting, &k);
    meter_weighting_update(&weighting, sample);   /* every sample */
    /* weighting.a, weighting.c: the weighted samples */
    const int32_t a = weighting.a;
    const uint32_t mean_square_of_a = (uint32_t)(a * a);
    int16_t level = meter_offset(log10power(mean_square_of_a), k.a_offset);
    return level;
}

int main(void)
{
    output = frequency_weighting(input);
    return 0;
}
