/* SPDX-License-Identifier: MIT */
/* The test program of meter_rms_tc_step (firmware/avr-gcc), for any part
 * with the multiplier that simavr models with a USART and Timer 1. TC_CASES,
 * defined by the test, lists {coefficient, shift}: for each, the samples of
 * meter_sample_sequence (meter_sequences.h) through meter_rms_tc_step and
 * through meter_rms_tc_update, the C reference, side by side. On the USART
 * (usart_lines.h), one line a case:
 *   "CASE NN FFFF MMMM DDDD SSSSSSSS"
 * the fewest and most cycles of a meter_rms_tc_step call (from the first
 * cycle of the rcall to the end of the ret), the samples after which the
 * two states differ, and the sum, modulo 2^32, of meter_rms_tc_step's mean
 * square and fraction after each sample; then "GUARD GGGG", the calls that
 * changed a register the routine must keep or wrote below its return
 * address, "END 20", and sleep with interrupts off.
 */
#include <avr/io.h>
#include <stdint.h>

#include "guarded_call.h"
#include "meter_rms_tc.h"
#include "meter_sequences.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

struct tc_case {
    uint16_t coefficient;
    uint8_t shift;
};

static const struct tc_case cases[] = {TC_CASES};

/* meter_rms_tc_step(rms, sample) through the register guard
 * (guarded_call.h): its cycles from the first of the rcall to the end of
 * the ret, and the calls that broke the README's register promise counted
 * in `broken`. */
static uint8_t empty_ticks;
static uint16_t broken;

static uint16_t timed_step(struct meter_rms_tc *rms, int16_t sample)
{
    guarded_call(rms, sample);
    broken += call_failed != 0;
    return (uint16_t)(call_ticks - empty_ticks);
}

int main(void)
{
    usart_start();
    TCCR1A = 0;
    TCCR1B = 1 << CS10; /* Timer 1 counts CPU cycles */
    empty_ticks = guarded_empty_ticks();

    for (uint8_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        struct meter_rms_tc step;
        struct meter_rms_tc reference;
        meter_rms_tc_init(&step, cases[i].coefficient, cases[i].shift);
        meter_rms_tc_init(&reference, cases[i].coefficient, cases[i].shift);
        uint16_t fewest = 0xFFFF;
        uint16_t most = 0;
        uint16_t differ = 0;
        uint32_t sum = 0;
        struct meter_signal signal;
        meter_start(&signal, meter_sample_sequence);
        int16_t sample;
        while (meter_next(&signal, &sample)) {
            const uint16_t cycles = timed_step(&step, sample);
            fewest = cycles < fewest ? cycles : fewest;
            most = cycles > most ? cycles : most;
            meter_rms_tc_update(&reference, sample);
            differ += step.mean_square != reference.mean_square || step.fraction != reference.fraction;
            sum += step.mean_square + step.fraction;
        }
        put_word("CASE ");
        put_hex(i, 2);
        put(' ');
        put_hex(fewest, 4);
        put(' ');
        put_hex(most, 4);
        put(' ');
        put_hex(differ, 4);
        put(' ');
        put_hex(sum, 8);
        put('\n');
    }
    put_word("GUARD ");
    put_hex(broken, 4);
    put('\n');
    put_word("END 20\n");
    stop_after_sending();
}
