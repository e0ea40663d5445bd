/* SPDX-License-Identifier: 0BSD */
/* meter_rms_step: meter_rms_update (meter_rms.h) in assembler: the same
 * state for every sample and every shift from 0 to 31, in a fraction of
 * the cycles. Build meter_rms_step.S with the program, and meter_rms.c
 * for meter_rms_init and meter_rms_level.
 */
#ifndef METER_RMS_STEP_H
#define METER_RMS_STEP_H

#include <stddef.h>
#include <stdint.h>

#include "meter_rms.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One sample into the mean square, as meter_rms_update. */
void meter_rms_step(struct meter_rms *rms, int16_t sample);

#ifdef __cplusplus
}
#endif

/* The routine reads the mean square at offset 0, the fraction at 4, the
 * shift at 8 and the factor at 9. */
#ifdef __cplusplus
static_assert(offsetof(struct meter_rms, mean_square) == 0 && offsetof(struct meter_rms, fraction) == 4 &&
                  offsetof(struct meter_rms, shift) == 8 &&
                  offsetof(struct meter_rms, factor) == 9,
              "meter_rms_step: the layout of struct meter_rms");
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L /* C99 has no static assertion */
_Static_assert(offsetof(struct meter_rms, mean_square) == 0 && offsetof(struct meter_rms, fraction) == 4 &&
                  offsetof(struct meter_rms, shift) == 8 &&
                  offsetof(struct meter_rms, factor) == 9,
               "meter_rms_step: the layout of struct meter_rms");
#endif

#endif /* METER_RMS_STEP_H */
