/* SPDX-License-Identifier: MIT */
/* The test programs of the meter helpers' assembler steps: each call of
 * the step through the register guard (guarded_call.h), timed, beside
 * its C reference, and the lines that report a run of samples through
 * both.
 */
#ifndef GUARDED_STEPS_H
#define GUARDED_STEPS_H

#include <stdint.h>

#include "guarded_call.h"
#include "timed_call.h"
#include "usart_lines.h"

static uint8_t empty_ticks;
static uint16_t broken;

/* The USART, Timer 1 counting CPU cycles, and the guard's ticks without
 * a call. */
static inline void guarded_steps_start(void)
{
    usart_start();
    count_cycles();
    empty_ticks = guarded_empty_ticks();
}

/* The step(state, sample) through the guard: its cycles from the first of
 * the rcall to the end of the ret; a call that broke the README's
 * register promise is counted in `broken`. */
static inline uint16_t timed_step(void *state, int16_t sample)
{
    guarded_call(state, sample);
    broken += call_failed != 0;
    return (uint16_t)(call_ticks - empty_ticks);
}

/* A run of samples through the step and through its reference: the
 * cycles of the step's calls, the samples after which the two states
 * differ, and the sum, modulo 2^32, of the step's values. */
struct step_run {
    struct cycles cycles;
    uint16_t differ;
    uint32_t sum;
};

#define NO_STEPS {NO_CYCLES, 0, 0}

static inline void count_step(struct step_run *run, uint16_t cycles, uint8_t differs, uint32_t value)
{
    count(&run->cycles, cycles);
    run->differ += differs;
    run->sum += value;
}

/* "WORD NN FFFF MMMM DDDD SSSSSSSS": the run numbered n. */
static inline void put_step_run(const char *word, uint8_t n, const struct step_run *run)
{
    put_word(word);
    put(' ');
    put_hex(n, 2);
    put_cycles(&run->cycles);
    put(' ');
    put_hex(run->differ, 4);
    put(' ');
    put_hex(run->sum, 8);
    put('\n');
}

/* "GUARD GGGG": the calls that broke the promise. */
static inline void put_guard(void)
{
    put_word("GUARD ");
    put_hex(broken, 4);
    put('\n');
}

#endif
