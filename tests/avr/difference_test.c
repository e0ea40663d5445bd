/* SPDX-License-Identifier: MIT */
/* The test program for log10diff.S, built with avr-gcc for any part that
 * simavr models with a USART and Timer 1. For each pair it sends, over
 * the USART (usart_lines.h),
 *   "AAAA BBBB SSSS CC"   a, b, their difference and the cycles of the
 *                         call, rcall and ret included, all in hex
 * then "KEPT NNNNNN MMMMMMMM", as lookup_test.c sends it, "END NNNNNN" with
 * the number of difference lines, and sleeps with interrupts off, which
 * ends a simulation. The pairs: a above b by every d from 0 to 65535, b
 * spread over all it may be; then pairs in the wrong order, silence
 * beside levels, and differences near the bottom, -32768.
 */
#include <avr/io.h>
#include <stdint.h>

#include "guarded_call.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

static uint32_t lines;
static uint32_t kept;
static uint32_t changed;
static uint8_t calibration;

static void measure(int16_t a, int16_t b) {
    const uint32_t pair = (uint32_t)(uint16_t)a << 16 | (uint16_t)b;
    const int16_t difference = guarded_call(pair);
    if (call_failed) {
        changed |= changed_registers();
    } else {
        ++kept;
    }
    put_hex((uint16_t)a, 4);
    put(' ');
    put_hex((uint16_t)b, 4);
    put(' ');
    put_hex((uint16_t)difference, 4);
    put(' ');
    put_hex((uint8_t)(call_ticks - calibration), 2);
    put('\n');
    ++lines;
}

int main(void) {
    usart_start();
    /* Timer 1 counts CPU cycles. */
    TCCR1A = 0;
    TCCR1B = 1 << CS10;
    calibration = guarded_empty_ticks();

    uint32_t d = 0;
    do {
        /* b: one of the 65535 - d above silence that leave room for d
         * (for d = 65535 only silence does) */
        const int16_t b = d == 65535U ? (int16_t)-32768
                                      : (int16_t)(-32767 + (int32_t)((d * 7919U) % (65535U - d)));
        measure((int16_t)(b + (int32_t)d), b);
    } while (++d < 65536U);
    static const int16_t levels[] = {-32768, -32767, -32000, -1, 0, 1, 770, 32767};
    for (uint8_t i = 0; i < sizeof levels / sizeof levels[0]; ++i) {
        measure(levels[i], -32768);
        measure(-32768, levels[i]);
        measure(levels[i], levels[i]);
        measure(levels[i], 32767);
        measure(-32767 + 7798 - 1 - i, -32767 + 7798 - 2 - i);
        measure(-32767 + 200 + i, -32767 + 200 + i - 200);
    }

    put_word("KEPT ");
    put_hex(kept, 6);
    put(' ');
    put_hex(changed, 8);
    put('\n');
    put_word("END ");
    put_hex(lines, 6);
    put('\n');
    stop_after_sending();
}
