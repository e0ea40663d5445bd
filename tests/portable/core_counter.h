/* SPDX-License-Identifier: MIT */
/* The cost of a call on a core, for the programs of tests/portable built
 * with MEASURE: the core's counter (SysTick on a Cortex-M, instret on
 * RISC-V, both following qemu's instruction count), a loop of known
 * length to turn counts into instructions, and COST, which prints
 * "cost NAME COUNTS CALLS" for a call made for each i from first on. */
#ifndef PORTABLE_CORE_COUNTER_H
#define PORTABLE_CORE_COUNTER_H

#include <stdint.h>
#include <stdio.h>

#if defined(__arm__)
#define SYST_CSR (*(volatile uint32_t *)0xE000E010UL)
#define SYST_RVR (*(volatile uint32_t *)0xE000E014UL)
#define SYST_CVR (*(volatile uint32_t *)0xE000E018UL)
static void counter_start(void)
{
    SYST_RVR = 0xFFFFFFUL;
    SYST_CVR = 0;
    SYST_CSR = 5; /* on, the core's clock, no interrupt */
}
/* SysTick counts down, 24 bits: each span measured stays below 2^24. */
static uint32_t counter(void) { return (0x1000000UL - SYST_CVR) & 0xFFFFFFUL; }
static uint32_t span(uint32_t from, uint32_t to) { return (to - from) & 0xFFFFFFUL; }
static void known_loop(uint32_t n)
{
    __asm__ volatile("1: subs %0, %0, #1\n\tbne 1b" : "+l"(n));
}
#elif defined(__riscv)
static void counter_start(void) {}
static uint32_t counter(void)
{
    /* csrr a0, instret, as a word: the assemblers of some releases want
     * the Zicsr extension named, and the C library's multilibs do not. */
    register uint32_t value __asm__("a0");
    __asm__ volatile(".word 0xc0202573" : "=r"(value));
    return value;
}
static uint32_t span(uint32_t from, uint32_t to) { return to - from; }
static void known_loop(uint32_t n)
{
    __asm__ volatile("1: addi %0, %0, -1\n\tbnez %0, 1b" : "+r"(n));
}
#else
#error "MEASURE: no counter for this core"
#endif

volatile int16_t sink;

#define COST(name, call, first, calls)                                          \
    do {                                                                        \
        uint32_t i;                                                             \
        const uint32_t start = counter();                                       \
        for (i = (first); i < (first) + (calls); ++i) {                         \
            sink = call;                                                        \
        }                                                                       \
        printf("cost %s %lu %lu\n", name, (unsigned long)span(start, counter()), \
               (unsigned long)(calls));                                         \
    } while (0)

#endif /* PORTABLE_CORE_COUNTER_H */
