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
#include "timed_call.h"
#include "usart_lines.h"

struct tc_case {
    uint16_t coefficient;
    uint8_t shift;
    uint32_t samples;
    uint32_t threshold;
};

static const struct tc_case cases[] = {TC_CASES};

TIMED_CALL(timed_update, "meter_rms_tc_update")

int main(void)
{
    usart_start();
    count_cycles();

    for (uint8_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const struct tc_case c = cases[i];
        struct meter_rms_tc rms;
        meter_rms_tc_init(&rms, c.coefficient, c.shift);
        uint32_t crossed = 0;
        uint32_t full = 0;
        uint32_t sum = 0;
        struct cycles update = NO_CYCLES;
        for (uint32_t n = 1; n <= 2 * c.samples; ++n) {
            int16_t unused;
            count(&update, timed_update(&rms, n <= c.samples ? INT16_MIN : 0, &unused));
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
        put_cycles(&update);
        put('\n');
    }
    put_word("END\n");
    stop_after_sending();
}
