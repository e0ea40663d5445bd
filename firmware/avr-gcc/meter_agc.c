/* SPDX-License-Identifier: 0BSD */
/* meter_agc: see meter_agc.h. A ramp's fraction of a unit is counted in
 * owed, in 1/ticks of a unit, with 16-bit arithmetic: each tick adds rest,
 * and a whole unit more is moved when it reaches ticks. A ramp starts with
 * nothing owed (a new direction, or after the gain reached the gain wanted
 * or was held), so that n ticks of it move the gain by exactly
 * n * whole + floor(n * rest / ticks) = floor(n * rate / ticks) units. */
#include "meter_agc.h"

#include "log10gain.h"

static struct meter_agc_slope slope_of(uint32_t rate, uint16_t ticks)
{
    struct meter_agc_slope slope;
    const uint32_t whole = rate / ticks;
    if (whole > 0xFFFFUL) {
        slope.whole = 0xFFFFU;
        slope.rest = 0;
    } else {
        slope.whole = (uint16_t)whole;
        slope.rest = (uint16_t)(rate % ticks);
    }
    return slope;
}

static int16_t held(int32_t gain, int16_t most)
{
    if (gain > most) {
        return most;
    }
    if (gain < METER_AGC_LEAST) {
        return METER_AGC_LEAST;
    }
    return (int16_t)gain;
}

/* The gain in Q8.16, and in the two parts that meter_agc_apply multiplies
 * by, each read as it is: taken from the 32 bits at each sample, avr-gcc
 * multiplies in 32 bits. */
static void set_linear(struct meter_agc *agc)
{
    agc->linear = log10gain(agc->gain);
    agc->high = (uint16_t)(agc->linear >> 8);
    agc->low = (uint8_t)agc->linear;
}

void meter_agc_init(struct meter_agc *agc, const struct meter_agc_settings *settings, int16_t gain)
{
    agc->target = settings->target;
    agc->max_gain = held(settings->max_gain, METER_AGC_MOST);
    agc->squelch = settings->squelch;
    agc->ticks = settings->ticks == 0 ? 1U : settings->ticks;
    agc->attack = slope_of(settings->attack, agc->ticks);
    agc->release = slope_of(settings->release, agc->ticks);
    agc->owed = 0;
    agc->direction = 0;
    agc->gain = held(gain, agc->max_gain);
    set_linear(agc);
}

/* This tick's move on a ramp of slope: whole units, and one more when the
 * fraction owed reaches a unit. */
static uint16_t step_of(struct meter_agc *agc, const struct meter_agc_slope *slope)
{
    const uint16_t short_of_unit = (uint16_t)(agc->ticks - slope->rest);
    if (agc->owed >= short_of_unit) {
        agc->owed = (uint16_t)(agc->owed - short_of_unit);
        return (uint16_t)(slope->whole + 1U);
    }
    agc->owed = (uint16_t)(agc->owed + slope->rest);
    return slope->whole;
}

int16_t meter_agc_update(struct meter_agc *agc, int16_t level)
{
    const int16_t wanted = held((int32_t)agc->target - level, agc->max_gain);
    const int16_t from = agc->gain;
    int32_t gain = from;
    int8_t direction = 0;
    if (wanted < from) {
        direction = -1;
    } else if (wanted > from && level >= agc->squelch) {
        direction = 1;
    }
    if (direction != agc->direction) {
        agc->owed = 0;
    }
    if (direction < 0) {
        gain -= step_of(agc, &agc->attack);
        if (gain <= wanted) {
            gain = wanted;
            direction = 0;
        }
    } else if (direction > 0) {
        gain += step_of(agc, &agc->release);
        if (gain >= wanted) {
            gain = wanted;
            direction = 0;
        }
    }
    agc->direction = direction;
    if (gain != from) {
        agc->gain = (int16_t)gain;
        set_linear(agc);
    }
    return agc->gain;
}

/* The product of log10gain_apply, floor(s * gain / 2^16), in two products
 * that avr-gcc makes with one 16 by 16-bit multiply each (its 32-bit one
 * costs several times as much): with gain = 256 * high + low (below 2^24),
 * floor(s * gain / 2^16) = floor((s * high + floor(s * low / 256)) / 256).
 * |s * high| < 2^31, and the shifts of negative products are
 * arithmetic, rounding down. */
int16_t meter_agc_apply(const struct meter_agc *agc, int16_t sample)
{
    const int32_t product = ((int32_t)sample * agc->high + (((int32_t)sample * agc->low) >> 8)) >> 8;
    if (product > 32767) {
        return 32767;
    }
    if (product < -32768) {
        return -32768;
    }
    return (int16_t)product;
}
