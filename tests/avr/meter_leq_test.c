/* SPDX-License-Identifier: MIT */
/* The test program of meter_leq (firmware/avr-gcc), for any part that
 * simavr models with a USART. LEQ_STATES, defined by the test, lists
 * {sum, count}: the level of each such period, as a period of that many
 * samples whose squares add up to sum would have it; LEQ_NOISE lists
 * {shift, samples}: a period of that many samples of noise (a 32-bit
 * linear congruential sequence x = 1664525 x + 1013904223 from x = 1, its
 * top 16 bits as a signed sample) shifted right by shift. On the USART
 * (usart_lines.h), one line each:
 *   "STATE NN LLLL" and "NOISE NN SSSSSSSSSSSSSSSS CCCCCCCC LLLL"
 * the level, and for the noise the sum and count; then "END", and sleep
 * with interrupts off.
 */
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <stdint.h>
#include <string.h>

#include "meter_leq.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

struct leq_state {
    uint64_t sum;
    uint32_t count;
};

struct leq_noise {
    uint8_t shift;
    uint32_t samples;
};

static const struct leq_state states[] PROGMEM = {LEQ_STATES};
static const struct leq_noise noises[] PROGMEM = {LEQ_NOISE};

int main(void)
{
    usart_start();
    for (uint8_t n = 0; n < sizeof states / sizeof states[0]; ++n) {
        struct leq_state s;
        memcpy_P(&s, &states[n], sizeof s);
        struct meter_leq leq = {s.sum, s.count};
        put_word("STATE ");
        put_hex(n, 2);
        put(' ');
        put_hex((uint16_t)meter_leq_level(&leq), 4);
        put('\n');
    }
    for (uint8_t n = 0; n < sizeof noises / sizeof noises[0]; ++n) {
        struct leq_noise c;
        memcpy_P(&c, &noises[n], sizeof c);
        struct meter_leq leq;
        meter_leq_start(&leq);
        uint32_t x = 1;
        for (uint32_t i = 0; i < c.samples; ++i) {
            x = x * 1664525UL + 1013904223UL;
            meter_leq_update(&leq, (int16_t)((int16_t)(x >> 16) >> c.shift));
        }
        put_word("NOISE ");
        put_hex(n, 2);
        put(' ');
        put_hex((uint32_t)(leq.sum >> 32), 8);
        put_hex((uint32_t)leq.sum, 8);
        put(' ');
        put_hex(leq.count, 8);
        put(' ');
        put_hex((uint16_t)meter_leq_level(&leq), 4);
        put('\n');
    }
    put_word("END\n");
    stop_after_sending();
}
