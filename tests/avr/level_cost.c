/* SPDX-License-Identifier: MIT */
/* The cost of a level on an ATmega328P at 16 MHz: the same loop over
 * every x from 1 to 65535, with the level from a table routine (-D
 * COST_PRECISE for log10precise, -D COST_TABLE for log10lookup), from
 * the floating-point library (-D COST_FLOAT), or from neither (the
 * baseline, for the flash that each way adds). Each call is timed with
 * Timer 1, rcall and ret included as for the routine's published cycles,
 * and sent as "XXXX YYYY CCCC" (x, level and cycles, in hex), then
 * "END NNNN" with the number of lines; then it sleeps with interrupts off,
 * which ends a simulation. */
#include <avr/io.h>
#include <math.h>
#include <stdint.h>

#include "logarithm.h"
#include "stop_after_sending.h"

#if defined(COST_PRECISE)
#include "log10precise.h"
#define COST_LEVEL "log10precise"
#elif defined(COST_TABLE)
#include "log10lookup.h"
#define COST_LEVEL "log10lookup"
#else
int16_t cost_level(uint16_t x);
#define COST_LEVEL "cost_level"
#if defined(COST_FLOAT)
/* The level the way a C programmer writes it first. */
int16_t cost_level(uint16_t x) { return (int16_t)lrintf(20 * log10f(x / (float)log10rm) * 256); }
#else
int16_t cost_level(uint16_t x) { return (int16_t)x; }
#endif
#endif

/* Calls the level function with rcall between two reads of Timer 1; the
 * ticks between the reads, of which two are the second read's own. */
static uint16_t timed_level(uint16_t x, int16_t *level)
{
    register uint16_t arg __asm__("r24") = x;
    uint16_t start;
    uint16_t end;
    __asm__ volatile("lds %A[start], %[low]\n\t"
                     "lds %B[start], %[high]\n\t"
                     "rcall " COST_LEVEL "\n\t"
                     "lds %A[end], %[low]\n\t"
                     "lds %B[end], %[high]"
                     : [start] "=&r"(start), [end] "=r"(end), "+r"(arg)
                     : [low] "i"(_SFR_MEM_ADDR(TCNT1L)), [high] "i"(_SFR_MEM_ADDR(TCNT1H))
                     : "r0", "r18", "r19", "r20", "r21", "r22", "r23", "r26", "r27", "r30", "r31",
                       "memory");
    *level = (int16_t)arg;
    return (uint16_t)(end - start - 4);
}

static void put(char c)
{
    while (!(UCSR0A & (1 << UDRE0))) {
    }
    UDR0 = (uint8_t)c;
}

static void put_hex(uint16_t v)
{
    for (uint8_t shift = 16; shift != 0;) {
        shift = (uint8_t)(shift - 4);
        const uint8_t d = (uint8_t)((v >> shift) & 0xF);
        put((char)(d < 10 ? '0' + d : 'A' + d - 10));
    }
}

static uint16_t lines;

static void measure(uint16_t x)
{
    int16_t level;
    const uint16_t cycles = timed_level(x, &level);
    put_hex(x);
    put(' ');
    put_hex((uint16_t)level);
    put(' ');
    put_hex(cycles);
    put('\n');
    ++lines;
}

int main(void)
{
    UBRR0 = 0;
    UCSR0A = 1 << U2X0;
    UCSR0B = 1 << TXEN0;
    UCSR0C = (1 << UCSZ01) | (1 << UCSZ00);
    TCCR1A = 0;
    TCCR1B = 1 << CS10; /* one tick a cycle */

    /* Every x but 0, which has no level for log10f. */
    uint16_t x = 0;
    while (++x != 0) {
        measure(x);
    }
    put('E');
    put('N');
    put('D');
    put(' ');
    put_hex(lines);
    put('\n');
    stop_after_sending();
}
