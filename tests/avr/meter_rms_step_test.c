/* SPDX-License-Identifier: MIT */
/* The test program of meter_rms_step (firmware/avr-gcc), for any part that
 * simavr models with a USART and Timer 1: for every shift from 0 to 31,
 * the samples of meter_sample_sequence (meter_sequences.h) through
 * meter_rms_step and through meter_rms_update, the C reference, side by
 * side. On the USART (usart_lines.h), one line a shift:
 *   "SHIFT KK FFFF MMMM DDDD SSSSSSSS"
 * the fewest and most cycles of a meter_rms_step call (from the first
 * cycle of the rcall to the end of the ret), the samples after which the
 * two states differ, and the sum, modulo 2^32, of meter_rms_step's mean
 * square and fraction after each sample; then "GUARD GGGG", the calls
 * that changed a register the routine must keep or wrote below its
 * return address, "END 20", and sleep with interrupts off.
 */
#include <avr/io.h>
#include <stdint.h>

#include "meter_rms.h"
#include "meter_rms_step.h"
#include "guarded_steps.h"
#include "meter_sequences.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

int main(void)
{
    guarded_steps_start();

    for (uint8_t shift = 0; shift < 32; ++shift) {
        struct meter_rms step;
        struct meter_rms reference;
        meter_rms_init(&step, shift);
        meter_rms_init(&reference, shift);
        struct step_run run = NO_STEPS;
        struct meter_signal signal;
        meter_start(&signal, meter_sample_sequence);
        int16_t sample;
        while (meter_next(&signal, &sample)) {
            const uint16_t cycles = timed_step(&step, sample);
            meter_rms_update(&reference, sample);
            count_step(&run, cycles, step.mean_square != reference.mean_square || step.fraction != reference.fraction,
                       step.mean_square + step.fraction);
        }
        put_step_run("SHIFT", shift, &run);
    }
    put_guard();
    put_word("END 20\n");
    stop_after_sending();
}
