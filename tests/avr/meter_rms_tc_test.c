/* SPDX-License-Identifier: MIT */
/* The test program of meter_rms_tc (firmware/avr-gcc), for any part that
 * simavr models with a USART and Timer 1. TC_CASES, defined by the test,
 * lists {coefficient, shift, samples, threshold}: for each, from silence,
 * `samples` full-scale samples (-32768) and then as many of silence. On
 * the USART (usart_lines.h), one line a case:
 *   "CASE NN CCCCCCCC FFFFFFFF SSSSSSSS LLLL MMMM"
 * the samples after which the mean square first reached `threshold`, the
 * mean square after the full-scale samples, the sum modulo 2^32 of the
 * mean square after every sample, and the fewest and most cycles of an
 * update (from the rcall to the end of the ret); then "END", and sleep
 * with interrupts off.
 */
#include <avr/io.h>
#include <stdint.h>

#include "meter_rms_tc.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

struct tc_case {
    uint16_t coefficient;
    uint8_t shift;
    uint32_t samples;
    uint32_t threshold;
};

static const struct tc_case cases[] = {TC_CASES};

/* meter_rms_tc_update(rms, sample) with rcall between two reads of Timer 1
 * (TCNT1L, then TCNT1H, which the read of TCNT1L latched): the ticks
 * between the reads of TCNT1L less the 4 of the two lds before the rcall,
 * so from the first cycle of the rcall to the end of the ret. */
static uint16_t timed_update(struct meter_rms_tc *rms, int16_t sample)
{
    register uint16_t r24 __asm__("r24") = (uint16_t)rms;
    register int16_t r22 __asm__("r22") = sample;
    uint16_t start;
    uint16_t end;
    __asm__ volatile("lds %A[start], %[low]\n\t"
                     "lds %B[start], %[high]\n\t"
                     "rcall meter_rms_tc_update\n\t"
                     "lds %A[end], %[low]\n\t"
                     "lds %B[end], %[high]"
                     : [start] "=&r"(start), [end] "=r"(end), "+r"(r24), "+r"(r22)
                     : [low] "i"(_SFR_MEM_ADDR(TCNT1L)), [high] "i"(_SFR_MEM_ADDR(TCNT1H))
                     : "r0", "r18", "r19", "r20", "r21", "r26", "r27", "r30", "r31", "memory");
    return (uint16_t)(end - start - 4);
}

int main(void)
{
    usart_start();
    TCCR1A = 0;
    TCCR1B = 1 << CS10; /* Timer 1 counts CPU cycles */

    for (uint8_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct tc_case c = cases[i];
        struct meter_rms_tc rms;
        meter_rms_tc_init(&rms, c.coefficient, c.shift);
        uint32_t crossed = 0;
        uint32_t full = 0;
        uint32_t sum = 0;
        uint16_t fewest = 0xFFFF;
        uint16_t most = 0;
        for (uint32_t n = 1; n <= 2 * c.samples; ++n) {
            const uint16_t cycles = timed_update(&rms, n <= c.samples ? INT16_MIN : 0);
            fewest = cycles < fewest ? cycles : fewest;
            most = cycles > most ? cycles : most;
            sum += rms.mean_square;
            if (crossed == 0 && rms.mean_square >= c.threshold) {
                crossed = n;
            }
            if (n == c.samples) {
                full = rms.mean_square;
            }
        }
        put_word("CASE ");
        put_hex(i, 2);
        put(' ');
        put_hex(crossed, 8);
        put(' ');
        put_hex(full, 8);
        put(' ');
        put_hex(sum, 8);
        put(' ');
        put_hex(fewest, 4);
        put(' ');
        put_hex(most, 4);
        put('\n');
    }
    put_word("END\n");
    stop_after_sending();
}
