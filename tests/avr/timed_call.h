/* SPDX-License-Identifier: MIT */
/* The timed calls of the avr-gcc test programs of the meter helpers, with
 * Timer 1 counting CPU cycles: a helper called as avr-gcc calls it (a
 * pointer in r25:r24, a 16-bit argument in r23:r22, the result in
 * r25:r24, the call-clobbered registers given up) with rcall between two
 * reads of Timer 1 (TCNT1L, then TCNT1H, which the read of TCNT1L
 * latched): the ticks between the reads less the two lds before the call
 * (4 cycles), so from the first cycle of the rcall to the end of the ret;
 * and the fewest and most cycles of a run of calls.
 */
#ifndef TIMED_CALL_H
#define TIMED_CALL_H

#include <avr/io.h>
#include <stdint.h>

#include "usart_lines.h"

/* Timer 1 counts CPU cycles. */
static inline void count_cycles(void)
{
    TCCR1A = 0;
    TCCR1B = 1 << CS10;
}

/* static uint16_t name(void *object, int16_t argument, int16_t *result):
 * the cycles of routine(object, argument), a string that names it, and
 * its result in *result. */
#define TIMED_CALL(name, routine)                                                                     \
    static uint16_t name(void *object, int16_t argument, int16_t *result)                             \
    {                                                                                                 \
        register uint16_t r24 __asm__("r24") = (uint16_t)object;                                      \
        register int16_t r22 __asm__("r22") = argument;                                               \
        uint16_t start;                                                                               \
        uint16_t end;                                                                                 \
        __asm__ volatile("lds %A[start], %[low]\n\t"                                                  \
                         "lds %B[start], %[high]\n\t"                                                 \
                         "rcall " routine "\n\t"                                                      \
                         "lds %A[end], %[low]\n\t"                                                    \
                         "lds %B[end], %[high]"                                                       \
                         : [start] "=&r"(start), [end] "=r"(end), "+r"(r24), "+r"(r22)               \
                         : [low] "i"(_SFR_MEM_ADDR(TCNT1L)), [high] "i"(_SFR_MEM_ADDR(TCNT1H))        \
                         : "r0", "r18", "r19", "r20", "r21", "r26", "r27", "r30", "r31", "memory");   \
        *result = (int16_t)r24;                                                                       \
        return (uint16_t)(end - start - 4);                                                           \
    }

/* The fewest and most cycles of the calls counted. */
struct cycles {
    uint16_t fewest;
    uint16_t most;
};

#define NO_CYCLES {0xFFFF, 0}

static inline void count(struct cycles *c, uint16_t cycles)
{
    c->fewest = cycles < c->fewest ? cycles : c->fewest;
    c->most = cycles > c->most ? cycles : c->most;
}

/* " FFFF MMMM": the fewest and the most, in hex. */
static inline void put_cycles(const struct cycles *c)
{
    put(' ');
    put_hex(c->fewest, 4);
    put(' ');
    put_hex(c->most, 4);
}

#endif
