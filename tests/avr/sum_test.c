/* SPDX-License-Identifier: MIT */
/* The test program for log10sum.S, built with avr-gcc for any part that
 * simavr models with a USART and Timer 1. For each pair it sends, over
 * the USART (usart_lines.h),
 *   "AAAA BBBB SSSS CC"   a, b, their sum and the cycles of the call,
 *                         rcall and ret included, all in hex
 * then "KEPT NNNNNN MMMMMMMM", as lookup_test.c sends it, "END NNNNNN" with
 * the number of sum lines, and sleeps with interrupts off, which ends a
 * simulation. The pairs: one for every difference d from 0 to 65535, the
 * smaller level spread over all it may be and the larger one first or
 * second by turns; then silence, -32768, beside levels, and sums near
 * 32767.
 */
#include <avr/io.h>
#include <stdint.h>

#include "guarded_levels.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

static void measure(int16_t a, int16_t b) {
    const uint32_t pair = (uint32_t)(uint16_t)a << 16 | (uint16_t)b;
    const int16_t sum = guarded_call(pair);
    put_hex((uint16_t)a, 4);
    put(' ');
    put_hex((uint16_t)b, 4);
    put(' ');
    put_hex((uint16_t)sum, 4);
    end_line_of_the_call();
}

int main(void) {
    guarded_levels_start();

    uint32_t d = 0;
    do {
        /* the smaller level: one of the 65536 - d that leave room for d */
        const int16_t o = (int16_t)(-32768 + (int32_t)((d * 7919U) % (65536U - d)));
        const int16_t m = (int16_t)(o + (int32_t)d);
        if (d & 1) {
            measure(o, m);
        } else {
            measure(m, o);
        }
    } while (++d < 65536U);
    /* -23297 and -23296: silence beside the larger level leaves d below
     * 0x2500 up to -23297, and at -23296 no more */
    static const int16_t levels[] = {-32768, -32767, -23297, -23296, -1, 0, 1, 770, 32000, 32767};
    for (uint8_t i = 0; i < sizeof levels / sizeof levels[0]; ++i) {
        measure(-32768, levels[i]);
        measure(levels[i], -32768);
        measure(32767, levels[i]);
        measure(levels[i], 32767 - 512);
    }

    put_kept();
    put_end();
    stop_after_sending();
}
