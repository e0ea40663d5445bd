/* SPDX-License-Identifier: 0BSD */
/* meter_rms_tc: see meter_rms_tc.h. The distance d, at most 2^30, times the
 * coefficient is 46 bits; it is taken as two 16 x 16-bit products, so that
 * no 64-bit arithmetic is needed: d * c = (d >> 16) * c * 2^16 + (d &
 * 0xFFFF) * c. */
#include "meter_rms_tc.h"

#include "log10power.h"

void meter_rms_tc_init(struct meter_rms_tc *rms, uint16_t coefficient, uint8_t shift)
{
    rms->mean_square = 0;
    rms->coefficient = coefficient;
    rms->shift = shift;
}

/* ceil(distance * coefficient / 2^(16 + shift)) */
static uint32_t share(uint32_t distance, uint16_t coefficient, uint8_t shift)
{
    const uint32_t low = (uint32_t)(uint16_t)distance * coefficient;
    const uint32_t high = (uint32_t)(uint16_t)(distance >> 16) * coefficient;
    const uint32_t whole = high + (low >> 16); /* floor(d * c / 2^16) */
    const uint32_t part = whole >> shift;
    const uint8_t rest = (uint16_t)low != 0 || part << shift != whole;
    return part + rest;
}

void meter_rms_tc_update(struct meter_rms_tc *rms, int16_t sample)
{
    const uint16_t magnitude = sample < 0 ? (uint16_t)(0U - (uint16_t)sample) : (uint16_t)sample;
    const uint32_t square = (uint32_t)magnitude * magnitude;
    const uint32_t from = rms->mean_square;
    if (square > from) {
        rms->mean_square = from + share(square - from, rms->coefficient, rms->shift);
    } else {
        rms->mean_square = from - share(from - square, rms->coefficient, rms->shift);
    }
}

int16_t meter_rms_tc_level(const struct meter_rms_tc *rms)
{
    return log10power(rms->mean_square);
}
