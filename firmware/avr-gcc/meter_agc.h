/* SPDX-License-Identifier: 0BSD */
/* meter_agc: an automatic gain control over levels in 8.8 dB. Each tick it
 * takes the level of the input (before the gain: meter_rms_level,
 * meter_rms_tc_level, a smoothed level, or any level of the lookups) and
 * moves its gain toward the gain that brings that level to the target,
 *
 *     wanted = target - level, at most max_gain and at least METER_AGC_LEAST,
 *
 * falling toward it at the attack rate and rising at the release rate,
 * both in dB per second: the settings name the ticks a second, and each
 * tick moves the gain by rate / ticks, the fraction of a unit carried to
 * the next tick, so that n ticks of a ramp move it by exactly
 * floor(n * rate / ticks) units, whatever the tick rate. While the level is
 * below the squelch (silence, METER_FLOOR, among them) the gain does not
 * rise; it still falls. The gain is kept in 8.8 dB and, as it changes, in
 * Q8.16 by log10gain (65536 is 0 dB); meter_agc_apply scales a 16-bit
 * sample by it. Build meter_agc.c and log10gain.c with the program.
 */
#ifndef METER_AGC_H
#define METER_AGC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The least gain, -96 dB (log10gain's least is one unit of Q8.16), and
 * the most, +48 dB, in 8.8 dB. */
#define METER_AGC_LEAST (-24576)
#define METER_AGC_MOST 12288

/* A rate of dB per second in 1/256 dB per second: 20 dB/s is 20 * 256.
 * For a constant, which the compiler works out: no float on the part. */
#define METER_AGC_DB_PER_SECOND(db) ((uint32_t)((db) * 256.0 + 0.5))

struct meter_agc_settings {
    int16_t target;    /* 8.8 dB: the level the gain brings the input to */
    int16_t max_gain;  /* 8.8 dB, held within METER_AGC_LEAST and METER_AGC_MOST */
    int16_t squelch;   /* 8.8 dB: below it the gain does not rise */
    uint32_t attack;   /* 1/256 dB a second, at which the gain falls */
    uint32_t release;  /* 1/256 dB a second, at which the gain rises */
    uint16_t ticks;    /* updates a second, 1 to 65535 */
};

/* A rate as moves a tick: whole units, and rest / ticks of one more. */
struct meter_agc_slope {
    uint16_t whole;
    uint16_t rest;
};

struct meter_agc {
    int16_t gain;    /* 8.8 dB */
    uint32_t linear; /* the gain in Q8.16, log10gain(gain) */
    uint16_t high;   /* linear / 256 and linear % 256, for meter_agc_apply */
    uint8_t low;
    int16_t target;
    int16_t max_gain;
    int16_t squelch;
    uint16_t ticks;
    struct meter_agc_slope attack;
    struct meter_agc_slope release;
    uint16_t owed;     /* the fraction carried, in 1/ticks of a unit */
    int8_t direction;  /* -1 falling, 1 rising, 0 where the last tick ended a ramp */
};

/* Takes the settings and starts at gain (8.8 dB, held within
 * METER_AGC_LEAST and max_gain). A rate of more than 65535 units a tick
 * (256 dB) moves the gain at once. */
void meter_agc_init(struct meter_agc *agc, const struct meter_agc_settings *settings, int16_t gain);

/* One tick with the input's level in 8.8 dB; returns the gain in 8.8 dB. */
int16_t meter_agc_update(struct meter_agc *agc, int16_t level);

/* sample * linear / 65536, rounded down (toward minus infinity) and held
 * within -32768 to 32767: log10gain_apply with the gain's Q8.16. */
int16_t meter_agc_apply(const struct meter_agc *agc, int16_t sample);

#ifdef __cplusplus
}
#endif

#endif /* METER_AGC_H */
