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

#include "guarded_steps.h"
#include "meter_rms_tc.h"
#include "meter_sequences.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

struct tc_case {
    uint16_t coefficient;
    uint8_t shift;
};

static const struct tc_case cases[] = {TC_CASES};

int main(void)
{
    guarded_steps_start();

    for (uint8_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        struct meter_rms_tc step;
        struct meter_rms_tc reference;
        meter_rms_tc_init(&step, cases[i].coefficient, cases[i].shift);
        meter_rms_tc_init(&reference, cases[i].coefficient, cases[i].shift);
        struct step_run run = NO_STEPS;
        struct meter_signal signal;
        meter_start(&signal, meter_sample_sequence);
        int16_t sample;
        while (meter_next(&signal, &sample)) {
            const uint16_t cycles = timed_step(&step, sample);
            meter_rms_tc_update(&reference, sample);
            count_step(&run, cycles, step.mean_square != reference.mean_square || step.fraction != reference.fraction,
                       step.mean_square + step.fraction);
        }
        put_step_run("CASE", i, &run);
    }
    put_guard();
    put_word("END 20\n");
    stop_after_sending();
}
