/* SPDX-License-Identifier: MIT */
/* The test program for log10gain.c, built with avr-gcc for any part that
 * simavr models with a USART and Timer 1. For every y from -32768 to
 * 32767 it sends, over the USART (usart_lines.h),
 *   "YYYY GGGGGG SSSS CCCC"   y, its gain, y as a sample scaled by that gain
 *                             (log10gain_apply), and the cycles of the
 *                             log10gain call, rcall and ret included, in hex
 * then "END NNNNNN" with the number of lines, and sleeps with interrupts
 * off, which ends a simulation.
 */
#include <avr/io.h>
#include <stdint.h>

#include "log10gain.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

/* log10gain(y), called with rcall between two reads of all 16 bits of
 * Timer 1 (the low byte first, which latches the high one): the ticks
 * between the reads. */
static uint16_t timed_gain(int16_t y, uint32_t* gain) {
    register int16_t in __asm__("r24") = y;
    register uint32_t out __asm__("r22");
    uint16_t start;
    uint16_t end;
    __asm__ volatile("lds %A[start], %[timer]\n\t"
                     "lds %B[start], %[timer] + 1\n\t"
                     "rcall log10gain\n\t"
                     "lds %A[end], %[timer]\n\t"
                     "lds %B[end], %[timer] + 1"
                     : [start] "=&r"(start), [end] "=r"(end), "=r"(out), "+r"(in)
                     : [timer] "i"(_SFR_MEM_ADDR(TCNT1L))
                     : "r0", "r18", "r19", "r20", "r21", "r26", "r27", "r30", "r31", "memory");
    *gain = out;
    return (uint16_t)(end - start);
}

static uint16_t empty_ticks(void) {
    uint16_t start;
    uint16_t end;
    __asm__ volatile("lds %A[start], %[timer]\n\t"
                     "lds %B[start], %[timer] + 1\n\t"
                     "lds %A[end], %[timer]\n\t"
                     "lds %B[end], %[timer] + 1"
                     : [start] "=&r"(start), [end] "=r"(end)
                     : [timer] "i"(_SFR_MEM_ADDR(TCNT1L)));
    return (uint16_t)(end - start);
}

int main(void) {
    usart_start();
    /* Timer 1 counts CPU cycles. */
    TCCR1A = 0;
    TCCR1B = 1 << CS10;
    const uint16_t reads = empty_ticks();
    uint32_t lines = 0;
    uint16_t bits = 0x8000;
    do {
        uint32_t gain;
        const uint16_t cycles = (uint16_t)(timed_gain((int16_t)bits, &gain) - reads);
        put_hex(bits, 4);
        put(' ');
        put_hex(gain, 6);
        put(' ');
        put_hex((uint16_t)log10gain_apply((int16_t)bits, gain), 4);
        put(' ');
        put_hex(cycles, 4);
        put('\n');
        ++lines;
    } while (++bits != 0x8000);
    put_word("END ");
    put_hex(lines, 6);
    put('\n');
    stop_after_sending();
}
