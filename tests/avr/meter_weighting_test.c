/* SPDX-License-Identifier: MIT */
/* The test program of meter_weighting (firmware/avr-gcc), for any part
 * that simavr models with a USART and Timer 1. The test defines
 * WEIGHTING_ROUTINE (meter_weighting_update or meter_weighting_step),
 * WEIGHTING_COEFFICIENTS (an initialiser of meter_weighting_rates.h),
 * TONE_TABLE (quarter_sine.h) and
 * WEIGHTING_CASES, a list of {step, settle, measured, shift, square}: a
 * tone whose phase moves by step (a turn is 2^32) each sample, shifted
 * right by shift (a full-scale square wave of that phase where square is
 * 1), fed for settle samples and then for measured ones, each case
 * going on from the filters' state after the one before (from silence for
 * the first). On the USART (usart_lines.h), one line a case:
 *   "CASE NN XXXXXXXXXXXXXXXX AAAAAAAAAAAAAAAA CCCCCCCCCCCCCCCC MMMM NNNN HHHHHHHH"
 * the sums of the squares of the measured samples, fed, A- and
 * C-weighted; the largest A- and C-weighted magnitudes of the case; and a
 * hash of every weighted sample of the case; then "CYCLES LLLL MMMM", the
 * fewest and most cycles of an update (rcall and ret included), "END",
 * and sleep with interrupts off.
 */
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdint.h>

#include "meter_weighting.h"
#include "meter_weighting_rates.h"
#include "meter_weighting_step.h"
#include "quarter_sine.h"
#include "stop_after_sending.h"
#include "timed_call.h"
#include "usart_lines.h"

struct weighting_case {
    uint32_t step;
    uint32_t settle;
    uint32_t measured;
    uint8_t shift;
    uint8_t square;
};

/* In flash: the ATtiny4313 has 256 bytes of RAM. */
static const struct weighting_case cases[] PROGMEM = {WEIGHTING_CASES};
static const struct meter_weighting_coefficients coefficients = WEIGHTING_COEFFICIENTS;

TIMED_CALL(timed_update, WEIGHTING_ROUTINE)

static void put_sum(uint64_t v)
{
    put(' ');
    put_hex((uint32_t)(v >> 32), 8);
    put_hex((uint32_t)v, 8);
}

static uint16_t magnitude(int16_t v) { return v < 0 ? (uint16_t)(0U - (uint16_t)v) : (uint16_t)v; }

int main(void)
{
    usart_start();
    count_cycles();

    static struct meter_weighting w;
    meter_weighting_init(&w, &coefficients);
    uint32_t phase = 0;
    struct cycles update = NO_CYCLES;
    for (uint8_t n = 0; n < sizeof cases / sizeof cases[0]; ++n) {
        struct weighting_case c;
        memcpy_P(&c, &cases[n], sizeof c);
        uint64_t fed = 0;
        uint64_t a = 0;
        uint64_t cw = 0;
        uint16_t most_a = 0;
        uint16_t most_c = 0;
        uint32_t hash = 0;
        for (uint32_t i = 0; i < c.settle + c.measured; ++i) {
            const int16_t x = c.square ? (phase < 0x80000000UL ? INT16_MAX : INT16_MIN) : (int16_t)(sine(phase) >> c.shift);
            phase += c.step;
            int16_t unused;
            count(&update, timed_update(&w, x, &unused));
            const uint16_t ma = magnitude(w.a);
            const uint16_t mc = magnitude(w.c);
            most_a = ma > most_a ? ma : most_a;
            most_c = mc > most_c ? mc : most_c;
            hash = ((hash << 1) | (hash >> 31)) ^ (((uint32_t)(uint16_t)w.a << 16) | (uint16_t)w.c);
            if (i >= c.settle) {
                fed += (uint32_t)((int32_t)x * x);
                a += (uint32_t)ma * ma;
                cw += (uint32_t)mc * mc;
            }
        }
        put_word("CASE ");
        put_hex(n, 2);
        put_sum(fed);
        put_sum(a);
        put_sum(cw);
        put(' ');
        put_hex(most_a, 4);
        put(' ');
        put_hex(most_c, 4);
        put(' ');
        put_hex(hash, 8);
        put('\n');
    }
    put_word("CYCLES");
    put_cycles(&update);
    put_word("\nEND\n");
    stop_after_sending();
}
