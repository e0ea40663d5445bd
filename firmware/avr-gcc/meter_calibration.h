/* SPDX-License-Identifier: 0BSD */
/* meter_calibration: levels in dB SPL, from an offset in hundredths of a
 * dB found once, from a microphone's sensitivity or from one reading of
 * an acoustic calibrator, and kept (in EEPROM, say) as three bytes.
 *
 * The levels are those of log10power and the meter helpers, 8.8 dB
 * against db0 of logarithm.h, for a mean square: with db0 at full scale
 * (32768 for 16-bit samples) a full-scale sine reads -3.01 dB, its RMS
 * against a full-scale square wave. A level plus the offset, in 8.8 dB,
 * is dB SPL (meter_calibrated); silence stays METER_FLOOR.
 *
 *   - From a sensitivity: a microphone whose datasheet gives S dBFS for
 *     94 dB SPL (a digital microphone's, or an analogue one's worked out
 *     for the ADC: its dBV/Pa less the ADC's full scale in dBV RMS) gives
 *     the offset 94 dB - S + METER_AES17_OFFSET: dBFS in the datasheet are
 *     those of AES17, where a full-scale sine is 0 dBFS, 3.01 dB above the
 *     level of its mean square here.
 *   - From a calibrator: its tone (94 or 114 dB SPL at 1 kHz, where the A,
 *     C and Z weightings agree) read as a level gives the offset
 *     reference - level.
 *
 * METER_VU_OFFSET is the VU needle's: meter_vu reads the mean magnitude,
 * which for a sine is 0.91 dB below its RMS. Header only, nothing to link.
 */
#ifndef METER_CALIBRATION_H
#define METER_CALIBRATION_H

#include <stdint.h>

#include "meter_offset.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Hundredths of a dB. */
#define METER_AES17_OFFSET 301
#define METER_VU_OFFSET 91
#define METER_CALIBRATOR_94 9400
#define METER_CALIBRATOR_114 11400

/* Hundredths of a dB as 8.8 units (256 a dB), held within -32767 to
 * 32767 (8.8 levels end at 128 dB, so do dB SPL), and back: rounded to
 * the nearest, halves away from zero. */
static inline int32_t meter_hundredths_to_units(int16_t hundredths)
{
    const int32_t scaled = (int32_t)hundredths * 64;
    return scaled < 0 ? -((-scaled + 12) / 25) : (scaled + 12) / 25;
}

static inline int16_t meter_held_level(int32_t level)
{
    return (int16_t)(level > INT16_MAX ? INT16_MAX : level < -INT16_MAX ? -INT16_MAX : level);
}

static inline int16_t meter_hundredths_to_level(int16_t hundredths)
{
    return meter_held_level(meter_hundredths_to_units(hundredths));
}

static inline int16_t meter_level_to_hundredths(int16_t level)
{
    const int32_t scaled = (int32_t)level * 25;
    return (int16_t)(scaled < 0 ? -((-scaled + 32) / 64) : (scaled + 32) / 64);
}

/* The offset of a microphone of sensitivity dBFS (AES17) at 94 dB SPL,
 * in hundredths: -2600 for -26 dBFS gives 12301. */
static inline int16_t meter_offset_from_sensitivity(int16_t sensitivity)
{
    return (int16_t)((int32_t)METER_CALIBRATOR_94 + METER_AES17_OFFSET - sensitivity);
}

/* The offset that makes a calibrator's level read its reference
 * (hundredths: METER_CALIBRATOR_94 or _114); a reading of silence (the
 * floor) gives no offset, 0. */
static inline int16_t meter_offset_from_calibrator(int16_t level, int16_t reference)
{
    if (level == METER_FLOOR) {
        return 0;
    }
    return (int16_t)((int32_t)reference - meter_level_to_hundredths(level));
}

/* A level in dB SPL (8.8), the floor kept: the offset may pass the 128 dB
 * of an 8.8 level (a -40 dBFS microphone's is 137 dB), the sum may not. */
static inline int16_t meter_calibrated(int16_t level, int16_t offset)
{
    if (level == METER_FLOOR) {
        return METER_FLOOR;
    }
    return meter_held_level(level + meter_hundredths_to_units(offset));
}

/* The offset as three bytes, the third a check, so that erased memory
 * (0xFF 0xFF 0xFF) or another program's bytes are told from an offset. */
struct meter_calibration_record {
    uint8_t low;
    uint8_t high;
    uint8_t check;
};

static inline struct meter_calibration_record meter_calibration_record_of(int16_t offset)
{
    const uint8_t low = (uint8_t)((uint16_t)offset & 0xFFU);
    const uint8_t high = (uint8_t)((uint16_t)offset >> 8);
    const struct meter_calibration_record record = {low, high, (uint8_t)(low ^ high ^ 0x5AU)};
    return record;
}

/* 1 and the offset in *offset where the record holds one, 0 otherwise. */
static inline uint8_t meter_calibration_offset_of(const struct meter_calibration_record *record, int16_t *offset)
{
    if ((uint8_t)(record->low ^ record->high ^ 0x5AU) != record->check) {
        return 0;
    }
    *offset = (int16_t)(uint16_t)((uint16_t)record->low | (uint16_t)((uint16_t)record->high << 8));
    return 1;
}

#ifdef __cplusplus
}
#endif

#endif /* METER_CALIBRATION_H */
