/* SPDX-License-Identifier: 0BSD */
/* meter_sound_level: see meter_sound_level.h. A weighted sample is at most
 * about 21,000 in magnitude (half the input's unit times the filters'
 * gain), so a block's sum of eight squares stays inside 32 bits, and a
 * time weighting's state, at most 2^32 times 65536, its distance to a
 * block, shifted right, times a 16-bit coefficient inside 64. */
#include "meter_sound_level.h"

#include "log10power.h"
#include "meter_offset.h"
#include "meter_weighting_step.h"

/* 10 log10(8) dB, three octaves of 770.6 units: the level of eighths. */
#define EIGHTHS_LEVEL 2312

static void time_weighting_start(struct meter_time_weighting *t, uint16_t coefficient, uint8_t shift)
{
    t->mean_square = 0;
    t->coefficient = coefficient;
    t->shift = shift;
}

uint32_t meter_time_weighting_update(struct meter_time_weighting *t, uint32_t eighths)
{
    const int64_t distance = (int64_t)((uint64_t)eighths << 16) - (int64_t)t->mean_square;
    t->mean_square = (uint64_t)((int64_t)t->mean_square + (((distance >> t->shift) * t->coefficient) >> 16));
    return meter_sound_level_mean_square(t);
}

void meter_sound_level_init(struct meter_sound_level *meter, const struct meter_weighting_coefficients *k,
                            const struct meter_time_weights *t)
{
    meter_weighting_init(&meter->weighting, k);
    meter->block = 0;
    meter->in_block = 0;
    time_weighting_start(&meter->fast, t->fast_coefficient, t->fast_shift);
    time_weighting_start(&meter->slow, t->slow_coefficient, t->slow_shift);
    meter_sound_level_restart(meter);
}

void meter_sound_level_restart(struct meter_sound_level *meter)
{
    meter_range_start(&meter->fast_range);
    meter_range_start(&meter->slow_range);
    meter_range_start(&meter->c_peak);
    meter_leq_start(&meter->leq);
}

/* Apart from the update, so that a sample that does not end a block
 * saves only the registers that its squares need. */
static void __attribute__((noinline)) end_block(struct meter_sound_level *meter)
{
    const uint32_t block = meter->block;
    meter->block = 0;
    meter->in_block = 0;
    meter_range_update(&meter->fast_range, meter_time_weighting_step(&meter->fast, block));
    meter_range_update(&meter->slow_range, meter_time_weighting_step(&meter->slow, block));
    meter_leq_add(&meter->leq, block, METER_SOUND_LEVEL_BLOCK);
}

void meter_sound_level_update(struct meter_sound_level *meter, int16_t sample)
{
    meter_weighting_step(&meter->weighting, sample);
    const int16_t a = meter->weighting.a;
    const int16_t c = meter->weighting.c;
    meter->block += (uint32_t)((int32_t)a * a);
    meter_range_update(&meter->c_peak, (uint32_t)((int32_t)c * c));
    if (++meter->in_block == METER_SOUND_LEVEL_BLOCK) {
        end_block(meter);
    }
}

int16_t meter_sound_level_a(const struct meter_sound_level *meter, uint32_t eighths)
{
    const int16_t level = log10power(eighths);
    if (level == METER_FLOOR) {
        return METER_FLOOR;
    }
    return meter_offset(level, (int16_t)(meter->weighting.k.a_offset - EIGHTHS_LEVEL));
}

int16_t meter_sound_level_c(const struct meter_sound_level *meter, uint32_t square)
{
    return meter_offset(log10power(square), meter->weighting.k.c_offset);
}

int16_t meter_sound_level_leq(const struct meter_sound_level *meter)
{
    return meter_offset(meter_leq_level(&meter->leq), meter->weighting.k.a_offset);
}
