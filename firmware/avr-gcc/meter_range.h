/* SPDX-License-Identifier: 0BSD */
/* meter_range: the largest and the smallest of a value over a period,
 * such as a time-weighted mean square (meter_rms_tc), whose largest and
 * smallest give the maximum and minimum levels of the period (LAFmax,
 * LASmin: log10power of them, as the level is of the mean square), or the
 * square of each weighted sample, whose largest gives the peak level
 * (LCpeak). Kept on the values, not the levels, it costs a comparison a
 * sample and no level until one is read. Header only, nothing to link.
 */
#ifndef METER_RANGE_H
#define METER_RANGE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct meter_range {
    uint32_t most;
    uint32_t least;
};

/* A new period: nothing seen, so the next value is both. */
static inline void meter_range_start(struct meter_range *range)
{
    range->most = 0;
    range->least = UINT32_MAX;
}

static inline void meter_range_update(struct meter_range *range, uint32_t value)
{
    if (value > range->most) {
        range->most = value;
    }
    if (value < range->least) {
        range->least = value;
    }
}

#ifdef __cplusplus
}
#endif

#endif /* METER_RANGE_H */
