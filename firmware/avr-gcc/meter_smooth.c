/* SPDX-License-Identifier: 0BSD */
/* meter_smooth: see meter_smooth.h. The distance between the two levels,
 * 0 to 65535 units, fits a uint16_t; its share is the distance shifted
 * right, one more where bits were shifted out (rounded up), so no 32-bit
 * arithmetic is needed. */
#include "meter_smooth.h"

#include "meter_offset.h"

void meter_smooth_init(struct meter_smooth *smooth, int16_t level, uint8_t attack_shift, uint8_t release_shift)
{
    smooth->level = level;
    smooth->attack_shift = attack_shift;
    smooth->release_shift = release_shift;
}

static uint16_t share(uint16_t distance, uint8_t shift)
{
    const uint16_t part = distance >> shift;
    return (uint16_t)(part << shift) == distance ? part : (uint16_t)(part + 1);
}

int16_t meter_smooth_update(struct meter_smooth *smooth, int16_t level)
{
    /* Silence has no level to pass through on the way to or from it. */
    if (level == METER_FLOOR || smooth->level == METER_FLOOR) {
        smooth->level = level;
        return level;
    }
    const uint16_t from = (uint16_t)smooth->level;
    if (level > smooth->level) {
        smooth->level = (int16_t)(from + share((uint16_t)level - from, smooth->attack_shift));
    } else {
        smooth->level = (int16_t)(from - share(from - (uint16_t)level, smooth->release_shift));
    }
    return smooth->level;
}
