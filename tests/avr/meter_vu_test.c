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
#include "timed_call.h"
#include "usart_lines.h"

struct vu_case {
    uint16_t k_position;
    uint16_t k_velocity;
    uint16_t magnitude;
    uint16_t ticks;
};

/* In flash: the ATtiny4313 has 256 bytes of RAM. */
static const struct vu_case cases[] PROGMEM = {VU_CASES};

TIMED_CALL(timed_update, "meter_vu_update")

int main(void)
{
    usart_start();
    count_cycles();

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
        struct cycles update = NO_CYCLES;
        for (uint16_t n = 1; n <= 2 * c.ticks; ++n) {
            count(&update, timed_update(&vu, (int16_t)(n <= c.ticks ? c.magnitude : 0), (int16_t *)&reading));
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
        put_cycles(&update);
        put('\n');
    }
    put_word("END\n");
    stop_after_sending();
}
