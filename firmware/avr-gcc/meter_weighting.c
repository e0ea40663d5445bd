/* SPDX-License-Identifier: 0BSD */
/* meter_weighting: see meter_weighting.h. Every product is a signed
 * 16-bit value times an unsigned 16-bit weight, and no sum leaves 32 bits:
 * a high pass's state stays between the extremes of its input (times
 * 65536), and a low pass's two weights add up to 65536. */
#include "meter_weighting.h"

void meter_weighting_init(struct meter_weighting *weighting, const struct meter_weighting_coefficients *k)
{
    for (uint8_t i = 0; i < 4; ++i) {
        weighting->high[i] = 0;
    }
    for (uint8_t i = 0; i < 2; ++i) {
        weighting->low[i] = 0;
        weighting->low_fraction[i] = 0;
    }
    weighting->c = 0;
    weighting->a = 0;
    weighting->k = *k;
}

/* The sample less what lies below the pole, held within 16 bits (only a
 * square wave near full scale reaches the ends); the state moves toward
 * the sample by the weight of that difference. */
static int16_t high_pass(int32_t *below, int16_t x, uint16_t weight)
{
    int32_t y = (int32_t)x - (int16_t)(*below >> 16);
    if (y > INT16_MAX) {
        y = INT16_MAX;
    } else if (y < INT16_MIN) {
        y = INT16_MIN;
    }
    *below += (int32_t)y * weight;
    return (int16_t)y;
}

/* y = (x * w + y * (65536 - w) + the fraction dropped last time) / 65536. */
static int16_t low_pass(int16_t *y, uint16_t *fraction, int16_t x, uint16_t weight)
{
    const int32_t sum = (int32_t)x * weight + (int32_t)*y * (uint16_t)(0U - weight) + *fraction;
    *fraction = (uint16_t)sum;
    *y = (int16_t)(sum >> 16);
    return *y;
}

void meter_weighting_update(struct meter_weighting *weighting, int16_t sample)
{
    const struct meter_weighting_coefficients *k = &weighting->k;
    int16_t x = (int16_t)(sample >> 1);
    x = high_pass(&weighting->high[0], x, k->high_pass_20);
    x = high_pass(&weighting->high[1], x, k->high_pass_20);
    x = low_pass(&weighting->low[0], &weighting->low_fraction[0], x, k->low_pass[0]);
    x = low_pass(&weighting->low[1], &weighting->low_fraction[1], x, k->low_pass[1]);
    weighting->c = x;
    x = high_pass(&weighting->high[2], x, k->high_pass_108);
    weighting->a = high_pass(&weighting->high[3], x, k->high_pass_738);
}
