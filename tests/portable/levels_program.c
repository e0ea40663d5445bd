/* SPDX-License-Identifier: MIT */
/* The portable routines on a core: a digest of the level of every x from
 * 0 to 65535 (log10lookup, log10precise) and of every p of a sample
 * (log10power), and, with MEASURE, what each costs against the level from
 * the C library's log10f, counted by the core's counter (SysTick on a
 * Cortex-M, instret on RISC-V, both following qemu's instruction count),
 * with a loop of known length to turn counts into instructions.
 * Lines: "NAME DIGEST", "cost NAME COUNTS CALLS", "calibration COUNTS
 * INSTRUCTIONS". */
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include "log10lookup.h"
#include "log10power.h"
#include "log10precise.h"
#include "logarithm.h"

/* FNV-1a over the level's two bytes, low first. */
static uint32_t digest(uint32_t hash, int16_t level)
{
    const uint16_t bits = (uint16_t)level;
    hash = (hash ^ (bits & 0xFFU)) * 16777619UL;
    return (hash ^ (uint32_t)(bits >> 8)) * 16777619UL;
}

/* The sample of p: every p below 2^16, then i * 2^16 plus a low half that
 * moves with i, for every i. */
static uint32_t sampled_p(uint32_t i)
{
    return i < 65536UL ? i : (uint32_t)(((i - 65536UL) << 16) | (((i - 65536UL) * 40503UL) & 0xFFFFUL));
}

#define P_SAMPLES 131072UL

#ifdef MEASURE
#include "core_counter.h"

__attribute__((noinline)) static int16_t identity(uint16_t x) { return (int16_t)x; }

__attribute__((noinline)) static int16_t float_level(uint16_t x)
{
    return (int16_t)lrintf(20.0f * log10f((float)x / (float)log10rm) * 256.0f);
}

static void measure(void)
{
    const uint32_t loops = 1UL << 20;
    uint32_t from;
    counter_start();
    from = counter();
    known_loop(loops);
    /* two instructions a round */
    printf("calibration %lu %lu\n", (unsigned long)span(from, counter()), (unsigned long)(2 * loops));
    COST("identity", identity((uint16_t)i), 1UL, 65535UL);
    COST("log10lookup", log10lookup((uint16_t)i), 1UL, 65535UL);
    COST("log10precise", log10precise((uint16_t)i), 1UL, 65535UL);
    COST("log10power", log10power(sampled_p(i)), 65536UL, 65536UL);
    COST("identity_power", identity((uint16_t)sampled_p(i)), 65536UL, 65536UL);
    COST("log10f", float_level((uint16_t)i), 1UL, 65535UL);
}
#endif

int main(void)
{
    uint32_t lookup = 2166136261UL;
    uint32_t precise = 2166136261UL;
    uint32_t power = 2166136261UL;
    uint32_t i;
    for (i = 0; i < 65536UL; ++i) {
        lookup = digest(lookup, log10lookup((uint16_t)i));
        precise = digest(precise, log10precise((uint16_t)i));
    }
    for (i = 0; i < P_SAMPLES; ++i) {
        power = digest(power, log10power(sampled_p(i)));
    }
    printf("log10lookup %08lx\nlog10precise %08lx\nlog10power %08lx\n", (unsigned long)lookup,
           (unsigned long)precise, (unsigned long)power);
#ifdef MEASURE
    measure();
#endif
    return 0;
}
