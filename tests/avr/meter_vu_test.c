/* SPDX-License-Identifier: MIT */
/* The test program of meter_vu (firmware/avr-gcc), for any part that
 * simavr models with a USART and Timer 1. VU_CASES, defined by the test,
 * lists {k_position, k_velocity, magnitude, ticks}: for each, from rest,
 * `ticks` ticks of `magnitude` and then as many of 0. On the USART
 * (usart_lines.h), one line a case:
 *   "CASE NN RRRR HHHH SSSSSSSS PPPPPPPP EEEE FFFF MMMM"
 * the first tick (from 1) whose reading is 99 % of the magnitude or more,
 * the highest reading, the sum modulo 2^32 of every reading, the position
 * at the end, the last reading, and the fewest and most cycles of an
 * update (rcall and ret included); then "END", and sleep with interrupts
 * off.
 */
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdint.h>

#include "meter_vu.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

struct vu_case {
    uint16_t k_position;
    uint16_t k_velocity;
    uint16_t magnitude;
    uint16_t ticks;
};

/* In flash: the ATtiny4313 has 256 bytes of RAM. */
static const struct vu_case cases[] PROGMEM = {VU_CASES};

/* meter_vu_update(vu, magnitude) with rcall between two reads of Timer 1
 * (TCNT1L, then TCNT1H, which the read of TCNT1L latched): the ticks
 * between the reads less the two lds before the call (4 cycles): from the
 * first cycle of the rcall to the end of the ret. */
static uint16_t timed_update(struct meter_vu *vu, uint16_t magnitude, uint16_t *reading)
{
    register uint16_t r24 __asm__("r24") = (uint16_t)vu;
    register uint16_t r22 __asm__("r22") = magnitude;
    uint16_t start;
    uint16_t end;
    __asm__ volatile("lds %A[start], %[low]\n\t"
                     "lds %B[start], %[high]\n\t"
                     "rcall meter_vu_update\n\t"
                     "lds %A[end], %[low]\n\t"
                     "lds %B[end], %[high]"
                     : [start] "=&r"(start), [end] "=r"(end), "+r"(r24), "+r"(r22)
                     : [low] "i"(_SFR_MEM_ADDR(TCNT1L)), [high] "i"(_SFR_MEM_ADDR(TCNT1H))
                     : "r0", "r18", "r19", "r20", "r21", "r26", "r27", "r30", "r31", "memory");
    *reading = r24;
    return (uint16_t)(end - start - 4);
}

int main(void)
{
    usart_start();
    TCCR1A = 0;
    TCCR1B = 1 << CS10; /* Timer 1 counts CPU cycles */

    for (uint8_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        struct vu_case c;
        memcpy_P(&c, &cases[i], sizeof c);
        struct meter_vu vu;
        meter_vu_init(&vu, c.k_position, c.k_velocity);
        const uint32_t threshold = ((uint32_t)c.magnitude * 99 + 99) / 100; /* 99 %, rounded up */
        uint16_t reached = 0;
        uint16_t highest = 0;
        uint16_t reading = 0;
        uint32_t sum = 0;
        uint16_t fewest = 0xFFFF;
        uint16_t most = 0;
        for (uint16_t n = 1; n <= 2 * c.ticks; ++n) {
            const uint16_t cycles = timed_update(&vu, n <= c.ticks ? c.magnitude : 0, &reading);
            fewest = cycles < fewest ? cycles : fewest;
            most = cycles > most ? cycles : most;
            sum += reading;
            highest = reading > highest ? reading : highest;
            if (reached == 0 && reading >= threshold) {
                reached = n;
            }
        }
        put_word("CASE ");
        put_hex(i, 2);
        put(' ');
        put_hex(reached, 4);
        put(' ');
        put_hex(highest, 4);
        put(' ');
        put_hex(sum, 8);
        put(' ');
        put_hex((uint32_t)vu.position, 8);
        put(' ');
        put_hex(reading, 4);
        put(' ');
        put_hex(fewest, 4);
        put(' ');
        put_hex(most, 4);
        put('\n');
    }
    put_word("END\n");
    stop_after_sending();
}
