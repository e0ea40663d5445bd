/* SPDX-License-Identifier: 0BSD */
/* meter_peak: see meter_peak.h. The distance from the level up to the
 * peak, 0 to 65535 units, fits a uint16_t, so the fall is compared with
 * it there and no 32-bit arithmetic is needed. */
#include "meter_peak.h"

#include "meter_offset.h"

void meter_peak_init(struct meter_peak *peak, uint16_t hold_ticks, uint16_t fall_per_tick)
{
    peak->level = METER_FLOOR;
    peak->hold_left = 0;
    peak->hold_ticks = hold_ticks;
    peak->fall_per_tick = fall_per_tick;
}

int16_t meter_peak_update(struct meter_peak *peak, int16_t level)
{
    if (level >= peak->level) {
        peak->level = level;
        peak->hold_left = peak->hold_ticks;
    } else if (peak->hold_left != 0) {
        --peak->hold_left;
    } else {
        const uint16_t above = (uint16_t)((uint16_t)peak->level - (uint16_t)level);
        const uint16_t fallen = (uint16_t)((uint16_t)peak->level - peak->fall_per_tick);
        peak->level = (int16_t)(above > peak->fall_per_tick ? fallen : (uint16_t)level);
    }
    return peak->level;
}
