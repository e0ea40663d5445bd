/* SPDX-License-Identifier: MIT */
/* The test program of meter_sound_level (firmware/avr-gcc), for any part
 * that simavr models with a USART and Timer 1. The test defines
 * TONE_TABLE (quarter_sine.h), SOUND_LEVEL_COEFFICIENTS (an initialiser
 * of meter_weighting_rates.h), SOUND_LEVEL_TIMES ({F coefficient, F shift,
 * S coefficient, S shift}) and SOUND_LEVEL_SEGMENTS, a list of {step,
 * samples, shift, restart}: that many samples of a tone whose phase moves
 * by step a sample (silence for step 0), shifted right by shift, after a
 * new period (meter_sound_level_restart) where restart is 1. On the USART
 * (usart_lines.h), after each segment:
 *   "SEG NN FFFFFFFFFFFFFFFF SSSSSSSSSSSSSSSS FFFFFFFF ffffffff SSSSSSSS ssssssss PPPPPPPP QQQQQQQQQQQQQQQQ CCCCCCCC"
 * the F and S states, F's range (largest, smallest), S's, the C-weighted
 * peak's square, LAeq's sum and count; then
 *   "LEVELS NN AAAA BBBB CCCC DDDD EEEE FFFF"
 * the levels of the readings: LAF, LAS, LAFmax, LASmax, LCpeak, LAeq
 * (not where SOUND_LEVEL_STATES_ONLY is defined, which leaves the levels'
 * routines out of a part with 4 KB of flash); then "UPDATE LLLL MMMM TTTTTTTT
 * NNNNNNNN", the fewest and most cycles (rcall and ret included) of an
 * update, and the cycles and the updates in all; "END", and sleep with
 * interrupts off.
 */
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdint.h>
#include <string.h>

#include "meter_sound_level.h"
#include "meter_weighting_rates.h"
#include "quarter_sine.h"
#include "stop_after_sending.h"
#include "timed_call.h"
#include "usart_lines.h"

struct segment {
    uint32_t step;
    uint32_t samples;
    uint8_t shift;
    uint8_t restart;
};

static const struct segment segments[] PROGMEM = {SOUND_LEVEL_SEGMENTS};
static const struct meter_weighting_coefficients coefficients = SOUND_LEVEL_COEFFICIENTS;
static const struct meter_time_weights times = SOUND_LEVEL_TIMES;

TIMED_CALL(timed_update, "meter_sound_level_update")

static void put_sum(uint64_t v)
{
    put(' ');
    put_hex((uint32_t)(v >> 32), 8);
    put_hex((uint32_t)v, 8);
}

static void put_value(uint32_t v)
{
    put(' ');
    put_hex(v, 8);
}

int main(void)
{
    usart_start();
    count_cycles();

    static struct meter_sound_level meter;
    meter_sound_level_init(&meter, &coefficients, &times);
    struct cycles update = NO_CYCLES;
    uint32_t total = 0;
    uint32_t updates = 0;
    uint32_t phase = 0;
    for (uint8_t n = 0; n < sizeof segments / sizeof segments[0]; ++n) {
        struct segment s;
        memcpy_P(&s, &segments[n], sizeof s);
        if (s.restart) {
            meter_sound_level_restart(&meter);
        }
        for (uint32_t i = 0; i < s.samples; ++i) {
            const int16_t x = s.step == 0 ? 0 : (int16_t)(sine(phase) >> s.shift);
            phase += s.step;
            int16_t unused;
            const uint16_t cycles = timed_update(&meter, x, &unused);
            count(&update, cycles);
            total += cycles;
            ++updates;
        }
        put_word("SEG ");
        put_hex(n, 2);
        put_sum(meter.fast.mean_square);
        put_sum(meter.slow.mean_square);
        put_value(meter.fast_range.most);
        put_value(meter.fast_range.least);
        put_value(meter.slow_range.most);
        put_value(meter.slow_range.least);
        put_value(meter.c_peak.most);
        put(' ');
        put_hex((uint32_t)(meter.leq.sum >> 32), 8);
        put_hex((uint32_t)meter.leq.sum, 8);
        put_value(meter.leq.count);
        put('\n');
#ifndef SOUND_LEVEL_STATES_ONLY
        const int16_t levels[6] = {
            meter_sound_level_a(&meter, meter_sound_level_mean_square(&meter.fast)),
            meter_sound_level_a(&meter, meter_sound_level_mean_square(&meter.slow)),
            meter_sound_level_a(&meter, meter.fast_range.most),
            meter_sound_level_a(&meter, meter.slow_range.most),
            meter_sound_level_c(&meter, meter.c_peak.most),
            meter_sound_level_leq(&meter),
        };
        put_word("LEVELS ");
        put_hex(n, 2);
        for (uint8_t i = 0; i < 6; ++i) {
            put(' ');
            put_hex((uint16_t)levels[i], 4);
        }
        put('\n');
#endif
    }
    put_word("UPDATE");
    put_cycles(&update);
    put_value(total);
    put_value(updates);
    put('\n');
    put_word("END\n");
    stop_after_sending();
}
