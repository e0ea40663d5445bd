/* SPDX-License-Identifier: 0BSD */
/* meter_offset: a level moved to another reference, without wrapping.
 *
 * Every routine gives METER_FLOOR, -32768, where there is no level: x = 0
 * (log10lookup, log10precise) and p = 0 (log10power, so meter_rms_level of
 * silence). It lies below every level of an x or p from 1 up, and the meter
 * helpers keep it apart from levels: meter_smooth goes to it and leaves it
 * at once, and meter_offset leaves it where it is.
 *
 * meter_offset(level, offset) is level + offset held within -32767 to
 * 32767: a level that would pass either end stops there, so a loud level
 * never wraps round to a quiet one and a quiet level never becomes the
 * floor. A second reference level in one program is such an offset: a
 * level against reference r is level - (the level of r), with the level of
 * r from the same routine and table. Header only, nothing to link.
 */
#ifndef METER_OFFSET_H
#define METER_OFFSET_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define METER_FLOOR INT16_MIN

static inline int16_t meter_offset(int16_t level, int16_t offset)
{
    if (level == METER_FLOOR) {
        return METER_FLOOR;
    }
    const int32_t sum = (int32_t)level + offset;
    return (int16_t)(sum > INT16_MAX ? INT16_MAX : sum < -INT16_MAX ? -INT16_MAX : sum);
}

#ifdef __cplusplus
}
#endif

#endif /* METER_OFFSET_H */
