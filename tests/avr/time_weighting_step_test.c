/* SPDX-License-Identifier: MIT */
/* The test program of meter_time_weighting_step (firmware/avr-gcc), for
 * any part that simavr models with a USART and Timer 1. TW_CASES, defined by the test, lists {coefficient, shift}: for
 * each, TW_BLOCKS blocks' mean squares (full scale, silence and a
 * xorshift's values cut to every width, in turn) into two time
 * weightings from silence, one by meter_time_weighting_step and one by
 * meter_time_weighting_update, the C reference. On the USART
 * (usart_lines.h), one line a case:
 *   "CASE NN FFFF MMMM DDDD SSSSSSSS"
 * the fewest and most cycles of a meter_time_weighting_step call (from the
 * first cycle of the rcall to the end of the ret), the blocks after which
 * the two states or the eighths they gave differ, and the sum, modulo
 * 2^32, of the step's state's two halves after each block; then "END",
 * and sleep with interrupts off.
 */
#include <avr/io.h>
#include <stdint.h>

#include "meter_sound_level.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

struct tw_case {
    uint16_t coefficient;
    uint8_t shift;
};

static const struct tw_case cases[] = {TW_CASES};

/* The n-th block's mean square in eighths. */
static uint32_t eighths_of(uint16_t n, uint32_t *random)
{
    *random ^= *random << 13;
    *random ^= *random >> 17;
    *random ^= *random << 5;
    switch (n % 4) {
    case 0:
        return UINT32_MAX;
    case 1:
        return 0;
    default:
        return *random >> (n % 32);
    }
}

int main(void)
{
    usart_start();
    TCCR1A = 0;
    TCCR1B = 1 << CS10; /* Timer 1 counts CPU cycles */

    for (uint8_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        struct meter_time_weighting step = {0, cases[i].coefficient, cases[i].shift};
        struct meter_time_weighting reference = step;
        uint16_t fewest = 0xFFFF;
        uint16_t most = 0;
        uint16_t differ = 0;
        uint32_t sum = 0;
        uint32_t random = 2463534242UL;
        for (uint16_t n = 0; n < TW_BLOCKS; ++n) {
            const uint32_t eighths = eighths_of(n, &random);
            /* The eighths it gives, from a call from C on a copy. */
            struct meter_time_weighting copy = step;
            const uint32_t given = meter_time_weighting_step(&copy, eighths);
            register uint16_t r24 __asm__("r24") = (uint16_t)&step;
            register uint32_t r20 __asm__("r20") = eighths;
            uint16_t start;
            uint16_t end;
            /* Timer 1 read on each side of the call, less the two lds
             * before the rcall (4 cycles). */
            __asm__ volatile("lds %A[start], %[low]\n\t"
                             "lds %B[start], %[high]\n\t"
                             "rcall meter_time_weighting_step\n\t"
                             "lds %A[end], %[low]\n\t"
                             "lds %B[end], %[high]"
                             : [start] "=&r"(start), [end] "=r"(end), "+r"(r24), "+r"(r20)
                             : [low] "i"(_SFR_MEM_ADDR(TCNT1L)), [high] "i"(_SFR_MEM_ADDR(TCNT1H))
                             : "r0", "r18", "r19", "r26", "r27", "r30", "r31", "memory");
            const uint16_t cycles = (uint16_t)(end - start - 4);
            fewest = cycles < fewest ? cycles : fewest;
            most = cycles > most ? cycles : most;
            const uint32_t expected = meter_time_weighting_update(&reference, eighths);
            differ += step.mean_square != reference.mean_square || copy.mean_square != step.mean_square ||
                      given != expected;
            sum += (uint32_t)step.mean_square + (uint32_t)(step.mean_square >> 32);
        }
        put_word("CASE ");
        put_hex(i, 2);
        put(' ');
        put_hex(fewest, 4);
        put(' ');
        put_hex(most, 4);
        put(' ');
        put_hex(differ, 4);
        put(' ');
        put_hex(sum, 8);
        put('\n');
    }
    put_word("END\n");
    stop_after_sending();
}
