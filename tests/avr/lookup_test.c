/* SPDX-License-Identifier: MIT */
/* The test program for log10lookup.S (or log10precise.S, built with
 * -D LT_PRECISE), built with avr-gcc for any part that
 * simavr models with a USART and Timer 1: the x list of the avra test
 * program (tests/avr/lookup_test.inc) and its lines on the USART
 * (8N1, 2 Mbit/s at 16 MHz):
 *   "XXXX YYYY CC"   x, level and the cycles of the call, rcall and ret
 *                    included, all in hex
 * then "KEPT NNNNNN MMMMMMMM", the number of calls that kept the registers
 * and the stack as guarded_call.h says and the registers, bit k for rk,
 * that some call changed though it must keep them, "END NNNNNN" with the
 * number of level lines, and sleep with interrupts off, which ends a simulation. Built
 * with -D LT_EVERY_X, it tries every x from 0 to 0xFFFF instead. Built
 * with -D LT_TEXT (and log10text.c), it sends the text of every level from
 * -32768 to 32767 instead, one line each with the cycles of the call in
 * hex, then "TEXT FFFF MMMM BB", as the avra test program does but with
 * four digits for the cycles (what a compiler makes of the C routine may
 * take more than 255), and the "END" line.
 */
#include <avr/io.h>
#include <stdint.h>

#include "logarithm.h"
#include "guarded_levels.h"
#include "stop_after_sending.h"
#include "usart_lines.h"


#ifdef LT_TEXT
#include "log10text.h"

/* log10text(level, text), called with rcall between two reads of all
 * 16 bits of Timer 1 (the low byte first, which latches the high one):
 * the ticks between the reads, less those of the reads alone. */
static uint16_t timed_log10text(int16_t level, char* text, uint8_t* length) {
    register int16_t r24 __asm__("r24") = level;
    register char* r22 __asm__("r22") = text;
    uint16_t start;
    uint16_t end;
    __asm__ volatile("lds %A[start], %[timer]\n\t"
                     "lds %B[start], %[timer] + 1\n\t"
                     "rcall log10text\n\t"
                     "lds %A[end], %[timer]\n\t"
                     "lds %B[end], %[timer] + 1"
                     : [start] "=&r"(start), [end] "=r"(end), "+r"(r24), "+r"(r22)
                     : [timer] "i"(_SFR_MEM_ADDR(TCNT1L))
                     : "r0", "r18", "r19", "r20", "r21", "r26", "r27", "r30", "r31", "memory");
    *length = (uint8_t)r24;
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

/* "TEXT FFFF MMMM BB": the fewest and most cycles of a call, and the calls
 * (up to 0xFF) whose length was wrong or that wrote past the 8 bytes. */
static void text_sweep(void) {
    const uint16_t reads = empty_ticks();
    uint16_t fewest = 0xFFFF;
    uint16_t most = 0;
    uint8_t wrong = 0;
    uint16_t bits = 0x8000;
    do {
        char text[LOG10TEXT_SIZE + 1];
        text[LOG10TEXT_SIZE] = 0x55;
        uint8_t length;
        const uint16_t cycles = (uint16_t)(timed_log10text((int16_t)bits, text, &length) - reads);
        fewest = cycles < fewest ? cycles : fewest;
        most = cycles > most ? cycles : most;
        uint8_t sent = 0;
        while (sent < LOG10TEXT_SIZE && text[sent] != '\0') {
            put(text[sent++]);
        }
        put(' ');
        put_hex(cycles, 4);
        put('\n');
        ++calls.lines;
        if ((sent != length || text[LOG10TEXT_SIZE] != 0x55) && wrong != 0xFF) {
            ++wrong;
        }
    } while (++bits != 0x8000);
    put_word("TEXT ");
    put_hex(fewest, 4);
    put(' ');
    put_hex(most, 4);
    put(' ');
    put_hex(wrong, 2);
    put('\n');
}
#else
static void measure(uint16_t x) {
    const int16_t level = guarded_call(x);
    put_hex(x, 4);
    put(' ');
    put_hex((uint16_t)level, 4);
    end_line_of_the_call();
}

static void sweep(uint32_t first, uint16_t step, uint32_t last) {
    for (uint32_t x = first; x <= last && x <= 0xFFFF; x += step) {
        measure((uint16_t)x);
    }
}
#endif

int main(void) {
    guarded_levels_start();

#if defined(LT_TEXT)
    text_sweep();
#else
#ifdef LT_EVERY_X
    sweep(0, 1, 0xFFFF);
#else
    {
        static const uint16_t points[] = {
            0, 1, 2, 3,
            log10rr0 - 1, log10rr0, log10rr0 + 1,
            log10rr1 - 1, log10rr1, log10rr1 + 1,
            log10rm - 1, log10rm, (log10rm + 1) & 0xFFFF,
            (log10rr2 & 0xFF00) - 1, log10rr2 & 0xFF00, log10rr2 - 1, log10rr2,
            0xFFFF};
        for (uint8_t i = 0; i < sizeof points / sizeof points[0]; ++i) {
            measure(points[i]);
        }
    }
    sweep(0, 1, log10rr0 + 2 * log10rs1);
    sweep(log10rr0, 7, log10rr1 + 2 * 256);
    sweep(log10rr1, 251, log10rr2);
#endif

    put_kept();
#endif
    put_end();
    stop_after_sending();
}
