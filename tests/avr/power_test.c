/* SPDX-License-Identifier: MIT */
/* The test program for log10power.S, built with avr-gcc for any part that
 * simavr models with a USART and Timer 1. For a list of p it sends, over
 * the USART (usart_lines.h),
 *   "PPPPPPPP YYYY CC"   p, level and the cycles of the call, rcall and
 *                        ret included, all in hex
 * then "KEPT NNNNNN MMMMMMMM", as lookup_test.c sends it, "END NNNNNN" with
 * the number of level lines, and sleeps with interrupts off, which ends a simulation.
 * The list: 0; for every bit b, 2^b - 1, 2^b and 2^b + 1 (the ends of
 * each of the routine's ways); 0xFFFFFFFF; db0^2 and dbmax^2 with their
 * neighbours; and PT_SPREAD p from a fixed pseudo-random sequence, each
 * shifted right by 0 to 31 bits so that every octave gets its share.
 */
#include <avr/io.h>
#include <stdint.h>

#include "logarithm.h"
#include "guarded_levels.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

#ifndef PT_SPREAD
#define PT_SPREAD 2000
#endif

static void measure(uint32_t p) {
    const int16_t level = guarded_call(p);
    put_hex(p, 8);
    put(' ');
    put_hex((uint16_t)level, 4);
    end_line_of_the_call();
}

int main(void) {
    guarded_levels_start();

    measure(0);
    for (uint8_t b = 0; b < 32; ++b) {
        const uint32_t bit = (uint32_t)1 << b;
        measure(bit - 1);
        measure(bit);
        measure(bit + 1);
    }
    measure(0xFFFFFFFF);
    static const uint32_t squares[] = {(uint32_t)log10rm * log10rm, (uint32_t)log10rr2 * log10rr2};
    for (uint8_t i = 0; i < 2; ++i) {
        measure(squares[i] - 1);
        measure(squares[i]);
        measure(squares[i] + 1);
    }
    uint32_t random = 0x12345678;
    for (uint16_t i = 0; i < PT_SPREAD; ++i) {
        random = random * 1664525 + 1013904223;  /* a full-period LCG */
        measure(random >> (i % 32));
    }

    put_kept();
    put_end();
    stop_after_sending();
}
