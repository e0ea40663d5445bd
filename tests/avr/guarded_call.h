/* SPDX-License-Identifier: MIT */
/* The timed call of the routine under test for the avr-gcc test programs
 * (guarded_call.S), with Timer 1 counting CPU cycles. The call is held to
 * the routine's promise: each register that it must keep (LT_KEEP, bit k
 * for rk; by default r2 to r17, r28 and r29) holds 0x40 + k across the call
 * and must come back so, r1 must come back zero (LT_R1_ZERO, 1 by default;
 * with 0, r1 is one of the kept and enters as 0x41), and the 8 bytes below
 * the return address must be as they were: the routine may push nothing.
 * The tests set LT_KEEP and LT_R1_ZERO from the register table of the
 * routine's README.
 */
#ifndef GUARDED_CALL_H
#define GUARDED_CALL_H

#ifndef LT_KEEP
#define LT_KEEP 0x3003FFFC
#endif
#ifndef LT_R1_ZERO
#define LT_R1_ZERO 1
#endif
#define LT_UNTOUCHED 0xA5

#ifndef __ASSEMBLER__
#include <stdint.h>

/* The routine's r25:r24 for the inputs given (x in r25:r24, p in r25 to
 * r22, or meter_rms_step's or meter_rms_tc_step's state and sample: declared with the routine's
 * own arguments), called with rcall between two reads of TCNT1L. */
#if defined(LT_RMS_STEP) || defined(LT_RMS_TC_STEP)
void guarded_call(void *rms, int16_t sample);
#elif defined(LT_POWER) || defined(LT_SUM) || defined(LT_DIFF)
int16_t guarded_call(uint32_t p); /* log10sum, log10diff: a in the high half, b in the low one */
#else
int16_t guarded_call(uint16_t x);
#endif

/* The timer ticks between the reads of the last call, and between the
 * reads of the same steps without the call. */
extern uint8_t call_ticks;
uint8_t guarded_empty_ticks(void);

/* r0 to r31 as the routine left them, and not 0 when a register that
 * the routine must keep changed or it wrote below its return address. */
extern uint8_t call_registers[32];
extern uint8_t call_failed;

/* The registers of the last call, bit k for rk, that the routine must keep
 * and that did not come back as they went in (worth asking only when
 * call_failed is not 0). */
static inline uint32_t changed_registers(void) {
    uint32_t changed = 0;
    uint32_t bit = 1;
    for (uint8_t k = 0; k < 32; ++k, bit <<= 1) {
        if ((LT_KEEP & bit) && call_registers[k] != 0x40 + k) {
            changed |= bit;
        }
    }
    if (LT_R1_ZERO && call_registers[1] != 0) {
        changed |= 2;
    }
    return changed;
}
#endif

#endif
