/* SPDX-License-Identifier: MIT */
/* The test program of meter_agc (firmware/avr-gcc), for any part that
 * simavr models with a USART and Timer 1: a tone (quarter_sine.h, a phase
 * step of TONE_STEP a sample) whose peak follows SEGMENTS, {ticks, peak,
 * level} triples, measured by meter_rms_tc (RMS_COEFFICIENT, RMS_SHIFT);
 * or, with LEVELS_GIVEN, for a part whose flash holds no tone and
 * detector, the segments' levels themselves and a sample of 4099 times
 * the tick, modulo 2^16. It is held to that level by meter_agc (AGC_TARGET, AGC_MAX_GAIN, AGC_SQUELCH,
 * AGC_ATTACK, AGC_RELEASE, AGC_TICKS, from a gain of 0 dB), updated every
 * SAMPLES_PER_TICK samples. On the USART (usart_lines.h), one line a tick:
 *   "LLLL GGGG CCCC SSSS AAAA PPPP"  the level given to meter_agc_update,
 *                               the gain it gave, its cycles (from the
 *                               rcall to the end of the ret), the tick's
 *                               last sample, that sample scaled by the
 *                               gain in effect (meter_agc_apply) and the
 *                               cycles of that
 * then "END", and sleep with interrupts off.
 */
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdint.h>

#include "meter_agc.h"
#ifndef LEVELS_GIVEN
#include "meter_rms_tc.h"
#include "quarter_sine.h"
#endif
#include "stop_after_sending.h"
#include "usart_lines.h"

struct segment {
    uint16_t ticks;
    int16_t peak;
    int16_t level;
};

static const struct segment segments[] = {SEGMENTS};

/* fn(agc, value), called with rcall between two reads of Timer 1 (TCNT1L,
 * then TCNT1H, which the read of TCNT1L latched): the ticks between the
 * reads of TCNT1L less the 4 of the two lds before the rcall, so from the
 * first cycle of the rcall to the end of the ret. */
#define TIMED_CALL(fn, agc, value, result)                                                                      \
    __extension__({                                                                                                       \
        register uint16_t r24 __asm__("r24") = (uint16_t)(agc);                                                 \
        register int16_t r22 __asm__("r22") = (value);                                                          \
        uint16_t start;                                                                                         \
        uint16_t end;                                                                                           \
        __asm__ volatile("lds %A[start], %[low]\n\t"                                                           \
                         "lds %B[start], %[high]\n\t"                                                          \
                         "rcall " fn "\n\t"                                                                    \
                         "lds %A[end], %[low]\n\t"                                                             \
                         "lds %B[end], %[high]"                                                                 \
                         : [start] "=&r"(start), [end] "=r"(end), "+r"(r24), "+r"(r22)                          \
                         : [low] "i"(_SFR_MEM_ADDR(TCNT1L)), [high] "i"(_SFR_MEM_ADDR(TCNT1H))                  \
                         : "r0", "r18", "r19", "r20", "r21", "r26", "r27", "r30", "r31", "memory");            \
        (result) = (int16_t)r24;                                                                                \
        (uint16_t)(end - start - 4);                                                                            \
    })

int main(void)
{
    usart_start();
    TCCR1A = 0;
    TCCR1B = 1 << CS10; /* Timer 1 counts CPU cycles */

    static const struct meter_agc_settings settings = {AGC_TARGET, AGC_MAX_GAIN, AGC_SQUELCH,
                                                       AGC_ATTACK, AGC_RELEASE, AGC_TICKS};
    struct meter_agc agc;
    meter_agc_init(&agc, &settings, 0);
#ifndef LEVELS_GIVEN
    struct meter_rms_tc rms;
    meter_rms_tc_init(&rms, RMS_COEFFICIENT, RMS_SHIFT);
    uint32_t phase = 0;
#else
    uint16_t tick = 0;
#endif
    for (uint8_t i = 0; i < sizeof segments / sizeof segments[0]; ++i) {
        const struct segment seg = segments[i];
        for (uint16_t t = 0; t < seg.ticks; ++t) {
#ifndef LEVELS_GIVEN
            int16_t sample = 0;
            int16_t applied = 0;
            uint16_t apply_cycles = 0;
            for (uint8_t n = 0; n < SAMPLES_PER_TICK; ++n) {
                sample = (int16_t)(((int32_t)sine(phase) * seg.peak) >> 15);
                phase += TONE_STEP;
                meter_rms_tc_update(&rms, sample);
                apply_cycles = TIMED_CALL("meter_agc_apply", &agc, sample, applied);
            }
            const int16_t level = meter_rms_tc_level(&rms);
#else
            const int16_t sample = (int16_t)(++tick * 4099U);
            int16_t applied;
            const uint16_t apply_cycles = TIMED_CALL("meter_agc_apply", &agc, sample, applied);
            const int16_t level = seg.level;
#endif
            int16_t gain;
            const uint16_t cycles = TIMED_CALL("meter_agc_update", &agc, level, gain);
            put_hex((uint16_t)level, 4);
            put(' ');
            put_hex((uint16_t)gain, 4);
            put(' ');
            put_hex(cycles, 4);
            put(' ');
            put_hex((uint16_t)sample, 4);
            put(' ');
            put_hex((uint16_t)applied, 4);
            put(' ');
            put_hex(apply_cycles, 4);
            put('\n');
        }
    }
    put_word("END");
    put('\n');
    stop_after_sending();
}
