/* SPDX-License-Identifier: MIT */
/* The test program of meter_rms_step (firmware/avr-gcc), for any part that
 * simavr models with a USART and Timer 1: for every shift from 0 to 31,
 * the samples of meter_sample_sequence (meter_sequences.h) through
 * meter_rms_step and through meter_rms_update, the C reference, side by
 * side. On the USART (usart_lines.h), one line a shift:
 *   "SHIFT KK FFFF MMMM DDDD SSSSSSSS"
 * the fewest and most cycles of a meter_rms_step call (rcall and ret
 * included), the samples after which the two mean squares differ, and the
 * sum, modulo 2^32, of meter_rms_step's mean square after each sample;
 * then "END 20", and sleep with interrupts off.
 */
#include <avr/io.h>
#include <stdint.h>

#include "meter_rms.h"
#include "meter_rms_step.h"
#include "meter_sequences.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

/* meter_rms_step(rms, sample) with rcall between two reads of Timer 1
 * (TCNT1L, then TCNT1H, which the read of TCNT1L latched): the ticks
 * between the reads less 2 (the read of TCNT1H) are the call's cycles. */
static uint16_t timed_step(struct meter_rms *rms, int16_t sample)
{
    register uint16_t r24 __asm__("r24") = (uint16_t)rms;
    register int16_t r22 __asm__("r22") = sample;
    uint16_t start;
    uint16_t end;
    __asm__ volatile("lds %A[start], %[low]\n\t"
                     "lds %B[start], %[high]\n\t"
                     "rcall meter_rms_step\n\t"
                     "lds %A[end], %[low]\n\t"
                     "lds %B[end], %[high]"
                     : [start] "=&r"(start), [end] "=r"(end), "+r"(r24), "+r"(r22)
                     : [low] "i"(_SFR_MEM_ADDR(TCNT1L)), [high] "i"(_SFR_MEM_ADDR(TCNT1H))
                     : "r0", "r18", "r19", "r20", "r21", "r26", "r27", "r30", "r31", "memory");
    return (uint16_t)(end - start - 2);
}

int main(void)
{
    usart_start();
    TCCR1A = 0;
    TCCR1B = 1 << CS10; /* Timer 1 counts CPU cycles */

    for (uint8_t shift = 0; shift < 32; ++shift) {
        struct meter_rms step;
        struct meter_rms reference;
        meter_rms_init(&step, shift);
        meter_rms_init(&reference, shift);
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
            meter_rms_update(&reference, sample);
            differ += step.mean_square != reference.mean_square;
            sum += step.mean_square;
        }
        put_word("SHIFT ");
        put_hex(shift, 2);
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
    put_word("END 20\n");
    stop_after_sending();
}
