/* SPDX-License-Identifier: 0BSD */
/* meter_snapshot for 32-bit cores: the copy with the core's interrupts
 * masked and the mask put back as it was, as meter_snapshot.S does with
 * the AVR's I flag. A Cortex-M masks them with PRIMASK, a RISC-V core in
 * machine mode with mstatus.MIE. C has no way to mask interrupts, so for
 * any other core this file defines nothing: a program that needs the
 * routine there fails to link, rather than read a state made of two
 * updates. Its header is the avr-gcc folder's.
 */
#include "meter_snapshot.h"

#if (defined(__ARM_ARCH_PROFILE) && __ARM_ARCH_PROFILE == 'M') || defined(__riscv)

#if defined(__riscv)
#define SNAPSHOT_MIE 8UL /* mstatus.MIE */

/* Clears MIE; the mstatus it had. The instructions as words (csrrci a0,
 * mstatus, 8 and csrsi mstatus, 8): the assemblers of some releases want
 * the Zicsr extension named, which a board's -march may leave out. */
static uint32_t interrupts_off(void)
{
    register uint32_t mstatus __asm__("a0");
    __asm__ volatile(".word 0x30047573" : "=r"(mstatus) : : "memory");
    return mstatus;
}

static void interrupts_back(uint32_t mstatus)
{
    if ((mstatus & SNAPSHOT_MIE) != 0) {
        __asm__ volatile(".word 0x30046073" : : : "memory");
    }
}
#else
/* Sets PRIMASK; the PRIMASK it had. */
static uint32_t interrupts_off(void)
{
    uint32_t primask;
    __asm__ volatile("mrs %0, primask\n\tcpsid i" : "=r"(primask) : : "memory");
    return primask;
}

static void interrupts_back(uint32_t primask)
{
    __asm__ volatile("msr primask, %0" : : "r"(primask) : "memory");
}
#endif

void meter_snapshot(void *copy, const volatile void *state, uint8_t size)
{
    unsigned char *to = (unsigned char *)copy;
    const volatile unsigned char *from = (const volatile unsigned char *)state;
    const uint32_t before = interrupts_off();
    uint8_t i;
    for (i = 0; i < size; ++i) {
        to[i] = from[i];
    }
    interrupts_back(before);
}

#else
typedef int meter_snapshot_needs_a_way_to_mask_interrupts;
#endif
