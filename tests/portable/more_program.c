/* SPDX-License-Identifier: MIT */
/* More portable routines on a core: a digest of the x of every y
 * (log10inverse), of the sum of every b with a = 0, 32767 and -20000
 * (log10sum), of the state after every sample of a noise for every shift
 * (meter_rms_step) and for the F and S weights at 9600 samples a second
 * (meter_rms_tc_step), and of the weighted samples of a ramp at 9600 and
 * 48000 samples a second (meter_weighting_step), and of the F and S
 * time weightings of a noise of blocks (meter_time_weighting_step); on
 * the cores, the copy
 * that meter_snapshot makes of a state of 40 bytes with interrupts on and
 * with them off, and whether each left the mask as it found it; and,
 * with MEASURE, what
 * each costs against the level from the C library's log10f (core_counter.h).
 * Lines: "NAME DIGEST", "cost NAME COUNTS CALLS", "calibration COUNTS
 * INSTRUCTIONS". */
#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include "log10diff.h"
#include "log10gain.h"
#include "log10inverse.h"
#include "log10sum.h"
#include "logarithm.h"
#include "meter_agc.h"
#include "meter_rms_step.h"
#include "meter_rms_tc.h"
#include "meter_sound_level.h"
#include "meter_weighting_rates.h"
#include "meter_weighting_step.h"

/* FNV-1a over a value's two bytes, low first. */
static uint32_t digest(uint32_t hash, uint16_t bits)
{
    hash = (hash ^ (bits & 0xFFU)) * 16777619UL;
    return (hash ^ (uint32_t)(bits >> 8)) * 16777619UL;
}

/* The same over a 32-bit value's four bytes. */
static uint32_t digest32(uint32_t hash, uint32_t value)
{
    return digest(digest(hash, (uint16_t)(value & 0xFFFFUL)), (uint16_t)(value >> 16));
}

/* The noise fed to the mean squares: xorshift32, its top 16 bits. */
static uint32_t noise_state = 2463534242UL;
static int16_t noise(void)
{
    noise_state ^= noise_state << 13;
    noise_state ^= noise_state >> 17;
    noise_state ^= noise_state << 5;
    return (int16_t)(uint16_t)(noise_state >> 16);
}

/* The weighting's input: every 16-bit value once, stepped by an odd
 * number so that neighbours lie far apart, at half scale. */
#define WEIGHTING_SAMPLE(i) ((int16_t)((int16_t)(uint16_t)((i) * 40503UL) / 2))

#define RMS_SAMPLES 8192U /* for each shift or weight */

/* The automatic gain control's run: to -20 dB, at most +40 dB, squelch
 * -70 dB, attack 200 and release 20 dB a second at 100 ticks a second.
 * Its levels, a tick each: -50 dB, a step up to +6 dB, back down to
 * -50 dB, then -80 dB (below the squelch) and silence, then -30 dB; the
 * sample scaled each tick is every 16-bit value in turn, stepped apart. */
#define AGC_SETTINGS                                                                                 \
    {-20 * 256, 40 * 256, -70 * 256, METER_AGC_DB_PER_SECOND(200), METER_AGC_DB_PER_SECOND(20), 100U}
#define AGC_SAMPLE(i) ((int16_t)(uint16_t)((i) * 40503UL))
static const struct {
    uint16_t ticks;
    int16_t level;
} agc_steps[] = {{300, -50 * 256}, {300, 6 * 256}, {600, -50 * 256}, {300, -80 * 256},
                 {300, -32768}, {600, -30 * 256}};

/* The core's interrupt mask, 1 where interrupts are off, and setting it
 * (no interrupt source is on: nothing is taken while they are on). The
 * RISC-V instructions as words (csrr a0, mstatus; csrci and csrsi
 * mstatus, 8), as in meter_snapshot.c. */
#if defined(__arm__)
#define SNAPSHOT_TRIED 1
static uint32_t masked(void)
{
    uint32_t primask;
    __asm__ volatile("mrs %0, primask" : "=r"(primask) : : "memory");
    return primask & 1U;
}
static void mask(uint32_t off)
{
    if (off != 0) {
        __asm__ volatile("cpsid i" : : : "memory");
    } else {
        __asm__ volatile("cpsie i" : : : "memory");
    }
}
#elif defined(__riscv)
#define SNAPSHOT_TRIED 1
static uint32_t masked(void)
{
    register uint32_t mstatus __asm__("a0");
    __asm__ volatile(".word 0x30002573" : "=r"(mstatus) : : "memory");
    return (mstatus & 8U) == 0 ? 1U : 0U;
}
static void mask(uint32_t off)
{
    if (off != 0) {
        __asm__ volatile(".word 0x30047073" : : : "memory");
    } else {
        __asm__ volatile(".word 0x30046073" : : : "memory");
    }
}
#endif

#ifdef SNAPSHOT_TRIED
#include "meter_snapshot.h"

/* "meter_snapshot DIGEST AB CD": the digest of both copies' bytes; the
 * mask before and after the copy with interrupts on (A, B), then off. */
static void try_snapshot(void)
{
    volatile uint8_t state[40];
    uint8_t copy[40];
    uint32_t hash = 2166136261UL;
    uint32_t seen[4];
    unsigned n;
    unsigned k;
    for (n = 0; n < sizeof state; ++n) {
        state[n] = (uint8_t)(n * 37U + 11U);
    }
    for (k = 0; k < 2; ++k) {
        mask(k);
        seen[2 * k] = masked();
        meter_snapshot(copy, state, (uint8_t)sizeof copy);
        seen[2 * k + 1] = masked();
        for (n = 0; n < sizeof copy; ++n) {
            hash = (hash ^ copy[n]) * 16777619UL;
        }
    }
    mask(0);
    printf("meter_snapshot %08lx %lu%lu %lu%lu\n", (unsigned long)hash, (unsigned long)seen[0],
           (unsigned long)seen[1], (unsigned long)seen[2], (unsigned long)seen[3]);
}
#endif

#if defined(__arm__)
/* On a Cortex-M, a writer that interrupts: SysTick every 16 of its counts
 * (some 640 to 1000 instructions under qemu, whose boards count at 25 and
 * 16 MHz against an instruction a nanosecond) adds one to each byte of a
 * state, in order, so that a state that two ticks
 * did not both write has every byte alike. The copies that meter_snapshot
 * makes while it ticks, with interrupts on, must each be such a state:
 * "meter_snapshot_ticking TORN TICKS", the copies that were not and
 * whether more than 100 ticks came. The C library's vector table calls
 * arm_systick_isr. */
#define TICK_SYST_CSR (*(volatile uint32_t *)0xE000E010UL)
#define TICK_SYST_RVR (*(volatile uint32_t *)0xE000E014UL)
#define TICK_SYST_CVR (*(volatile uint32_t *)0xE000E018UL)
#define TICK_ICSR (*(volatile uint32_t *)0xE000ED04UL)
static volatile uint8_t ticking[40];
static volatile uint32_t ticks;
void arm_systick_isr(void);
void arm_systick_isr(void)
{
    unsigned n;
    for (n = 0; n < sizeof ticking; ++n) {
        ticking[n] = (uint8_t)(ticking[n] + 1U);
    }
    ++ticks;
}

static void snapshot_while_ticking(void)
{
    uint8_t copy[40];
    unsigned torn = 0;
    unsigned round;
    TICK_SYST_RVR = 15UL;
    TICK_SYST_CVR = 0;
    TICK_SYST_CSR = 7; /* on, the core's clock, the interrupt */
    for (round = 0; round < 2000U; ++round) {
        unsigned n;
        meter_snapshot(copy, ticking, (uint8_t)sizeof copy);
        for (n = 1; n < sizeof copy; ++n) {
            if (copy[n] != copy[0]) {
                ++torn;
                break;
            }
        }
    }
    TICK_SYST_CSR = 0;
    TICK_ICSR = 1UL << 25; /* no tick left pending */
    printf("meter_snapshot_ticking %u %s\n", torn, ticks > 100U ? "ticked" : "still");
}
#endif

#ifdef MEASURE
#include "core_counter.h"

__attribute__((noinline)) static int16_t identity(uint16_t x) { return (int16_t)x; }
__attribute__((noinline)) static int16_t identity_two(int16_t a, int16_t b) { return (int16_t)(a ^ b); }
__attribute__((noinline)) static void identity_state(int16_t *state, int16_t sample) { *state = sample; }

__attribute__((noinline)) static int16_t float_level(uint16_t x)
{
    return (int16_t)lrintf(20.0f * log10f((float)x / (float)log10rm) * 256.0f);
}

static void measure(void)
{
    const uint32_t loops = 1UL << 20;
    static const struct meter_weighting_coefficients k48 = METER_WEIGHTING_48000;
    struct meter_rms rms;
    struct meter_weighting weighting;
    int16_t stored;
    uint32_t from;
    counter_start();
    from = counter();
    known_loop(loops);
    /* two instructions a round */
    printf("calibration %lu %lu\n", (unsigned long)span(from, counter()), (unsigned long)(2 * loops));
    /* every y, and against the same loop */
    COST("log10inverse", (int16_t)log10inverse((int16_t)(uint16_t)i), 0UL, 65536UL);
    COST("identity_y", identity((uint16_t)i), 0UL, 65536UL);
    /* every difference that reads the table, 0 to 9471 */
    COST("log10sum", log10sum(0, (int16_t)(uint16_t)(0UL - i)), 0UL, 9472UL);
    COST("identity_sum", identity_two(0, (int16_t)(uint16_t)(0UL - i)), 0UL, 9472UL);
    /* a sample a call, against a call that stores it */
    meter_rms_init(&rms, 10);
    meter_weighting_init(&weighting, &k48);
    COST("meter_rms_step", (meter_rms_step(&rms, WEIGHTING_SAMPLE(i)), 0), 0UL, 65536UL);
    COST("meter_weighting_step", (meter_weighting_step(&weighting, WEIGHTING_SAMPLE(i)), 0), 0UL, 65536UL);
    COST("identity_step", (identity_state(&stored, WEIGHTING_SAMPLE(i)), 0), 0UL, 65536UL);
    /* every difference that reads the table, 1 to 9471 */
    COST("log10diff", log10diff(0, (int16_t)(uint16_t)(0UL - i)), 1UL, 9471UL);
    COST("identity_diff", identity_two(0, (int16_t)(uint16_t)(0UL - i)), 1UL, 9471UL);
    /* every y */
    COST("log10gain", (int16_t)log10gain((int16_t)(uint16_t)i), 0UL, 65536UL);
    /* a tick a call, the level -10 dB and -50 dB in turn for 256 ticks
     * each: the gain falls 40 dB in 20 ticks, rises back in 200, holds */
    {
        static const struct meter_agc_settings settings = AGC_SETTINGS;
        struct meter_agc agc;
        meter_agc_init(&agc, &settings, 0);
        COST("meter_agc", meter_agc_update(&agc, (int16_t)((i & 256U) != 0 ? -10 * 256 : -50 * 256)), 0UL, 65536UL);
    }
    /* the loop of levels_program.c */
    COST("identity", identity((uint16_t)i), 1UL, 65535UL);
    COST("log10f", float_level((uint16_t)i), 1UL, 65535UL);
}
#endif

int main(void)
{
    static const int16_t firsts[3] = {0, 32767, -20000};
    static const uint16_t tc_coefficients[2] = {55901U, 55921U}; /* 125 ms and 1 s at 9600 a second */
    static const uint8_t tc_shifts[2] = {10U, 13U};
    static const struct meter_weighting_coefficients rates[2] = {METER_WEIGHTING_9600, METER_WEIGHTING_48000};
    uint32_t inverse = 2166136261UL;
    uint32_t sum = 2166136261UL;
    uint32_t rms_hash = 2166136261UL;
    uint32_t tc_hash = 2166136261UL;
    uint32_t weighted = 2166136261UL;
    uint32_t timed = 2166136261UL;
    uint32_t diff = 2166136261UL;
    uint32_t gain = 2166136261UL;
    uint32_t agc_hash = 2166136261UL;
    uint32_t i;
    unsigned k;
    uint8_t shift;
    for (i = 0; i < 65536UL; ++i) {
        inverse = digest(inverse, log10inverse((int16_t)(uint16_t)i));
    }
    for (k = 0; k < 3; ++k) {
        for (i = 0; i < 65536UL; ++i) {
            sum = digest(sum, (uint16_t)log10sum(firsts[k], (int16_t)(uint16_t)i));
        }
    }
    for (shift = 0; shift < 32; ++shift) {
        struct meter_rms rms;
        meter_rms_init(&rms, shift);
        for (i = 0; i < RMS_SAMPLES; ++i) {
            meter_rms_step(&rms, noise());
            rms_hash = digest32(digest32(rms_hash, rms.mean_square), rms.fraction);
        }
    }
    for (k = 0; k < 2; ++k) {
        struct meter_rms_tc rms;
        meter_rms_tc_init(&rms, tc_coefficients[k], tc_shifts[k]);
        for (i = 0; i < RMS_SAMPLES; ++i) {
            meter_rms_tc_step(&rms, noise());
            tc_hash = digest32(digest32(tc_hash, rms.mean_square), rms.fraction);
        }
    }
    for (k = 0; k < 2; ++k) {
        struct meter_weighting weighting;
        meter_weighting_init(&weighting, &rates[k]);
        for (i = 0; i < 65536UL; ++i) {
            meter_weighting_step(&weighting, WEIGHTING_SAMPLE(i));
            weighted = digest(digest(weighted, (uint16_t)weighting.c), (uint16_t)weighting.a);
        }
    }
    /* Blocks' mean squares in eighths, a quarter of the noise's 32 bits,
     * into F and S at 9600 samples a second in blocks of 32. */
    for (k = 0; k < 2; ++k) {
        static const uint16_t block_coefficients[2] = {55185U, 55831U};
        static const uint8_t block_shifts[2] = {5U, 8U};
        struct meter_time_weighting t = {0, 0, 0};
        t.coefficient = block_coefficients[k];
        t.shift = block_shifts[k];
        for (i = 0; i < RMS_SAMPLES; ++i) {
            uint32_t eighths;
            (void)noise();
            eighths = noise_state >> 2;
            timed = digest32(timed, meter_time_weighting_step(&t, eighths));
            timed = digest32(digest32(timed, (uint32_t)t.mean_square), (uint32_t)(t.mean_square >> 32));
        }
    }
    for (k = 0; k < 4; ++k) {
        static const int16_t diff_firsts[4] = {0, 32767, -20000, -30000};
        for (i = 0; i < 65536UL; ++i) {
            diff = digest(diff, (uint16_t)log10diff(diff_firsts[k], (int16_t)(uint16_t)i));
        }
    }
    for (i = 0; i < 65536UL; ++i) {
        gain = digest32(gain, log10gain((int16_t)(uint16_t)i));
    }
    {
        static const struct meter_agc_settings settings = AGC_SETTINGS;
        struct meter_agc agc;
        uint32_t tick = 0;
        meter_agc_init(&agc, &settings, 0);
        for (k = 0; k < sizeof agc_steps / sizeof agc_steps[0]; ++k) {
            unsigned t;
            for (t = 0; t < agc_steps[k].ticks; ++t, ++tick) {
                agc_hash = digest(agc_hash, (uint16_t)meter_agc_update(&agc, agc_steps[k].level));
                agc_hash = digest32(agc_hash, agc.linear);
                agc_hash = digest(agc_hash, (uint16_t)meter_agc_apply(&agc, AGC_SAMPLE(tick)));
            }
        }
    }
    printf("log10inverse %08lx\nlog10sum %08lx\nmeter_rms_step %08lx\nmeter_rms_tc_step %08lx\n"
           "meter_weighting_step %08lx\nmeter_time_weighting_step %08lx\nlog10diff %08lx\n"
           "log10gain %08lx\nmeter_agc %08lx\n",
           (unsigned long)inverse, (unsigned long)sum, (unsigned long)rms_hash, (unsigned long)tc_hash,
           (unsigned long)weighted, (unsigned long)timed, (unsigned long)diff, (unsigned long)gain,
           (unsigned long)agc_hash);
#ifdef SNAPSHOT_TRIED
    try_snapshot();
#endif
#if defined(__arm__)
    snapshot_while_ticking();
#endif
#ifdef MEASURE
    measure();
#endif
    return 0;
}
