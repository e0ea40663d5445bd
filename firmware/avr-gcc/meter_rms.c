/* SPDX-License-Identifier: 0BSD */
/* meter_rms: see meter_rms.h. */
#include "meter_rms.h"

#include "log10power.h"

void meter_rms_init(struct meter_rms *rms, uint8_t shift)
{
    rms->mean_square = 0;
    rms->shift = shift;
}

static uint32_t share(uint32_t distance, uint8_t shift)
{
    const uint32_t part = distance >> shift;
    return part << shift == distance ? part : part + 1;
}

void meter_rms_update(struct meter_rms *rms, int16_t sample)
{
    const uint16_t magnitude = sample < 0 ? (uint16_t)(0U - (uint16_t)sample) : (uint16_t)sample;
    const uint32_t square = (uint32_t)magnitude * magnitude;
    const uint32_t from = rms->mean_square;
    if (square > from) {
        rms->mean_square = from + share(square - from, rms->shift);
    } else {
        rms->mean_square = from - share(from - square, rms->shift);
    }
}

int16_t meter_rms_level(const struct meter_rms *rms)
{
    return log10power(rms->mean_square);
}
