/* SPDX-License-Identifier: 0BSD */
/* meter_snapshot: reading a helper's state beside an interrupt that
 * writes it. A state of more than one byte, such as a mean square updated
 * every sample in a timer or ADC interrupt, is read a byte at a time; an
 * interrupt between two of those bytes gives a reading made of two
 * updates, a value the state never had. meter_snapshot copies the state
 * with interrupts off, and the reading is taken from the copy:
 *
 *     struct meter_rms copy;
 *     meter_snapshot(&copy, &rms, sizeof copy);
 *     int16_t level = meter_rms_level(&copy);
 *
 * It works for any state (struct meter_rms, meter_rms_tc, meter_peak,
 * meter_smooth, meter_vu, a reading the interrupt keeps) since it copies
 * bytes. Build meter_snapshot.S with the program.
 */
#ifndef METER_SNAPSHOT_H
#define METER_SNAPSHOT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Copies size bytes of state to copy with interrupts off, then puts the
 * interrupt flag back as it was. */
void meter_snapshot(void *copy, const volatile void *state, uint8_t size);

#ifdef __cplusplus
}
#endif

#endif /* METER_SNAPSHOT_H */
