/* SPDX-License-Identifier: 0BSD */
/* meter_weighting_step: meter_weighting_update (meter_weighting.h) in
 * assembler, for parts with the multiplier (ATmega): the same weighted
 * samples for every sample, in the same state, in well under half the
 * cycles. Build meter_weighting_step.S with the program, and
 * meter_weighting.c for meter_weighting_init; on a part without the
 * multiplier meter_weighting_step is meter_weighting_update.
 */
#ifndef METER_WEIGHTING_STEP_H
#define METER_WEIGHTING_STEP_H

#include <stddef.h>
#include <stdint.h>

#include "meter_weighting.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One sample in, as meter_weighting_update. */
void meter_weighting_step(struct meter_weighting *weighting, int16_t sample);

#ifdef __cplusplus
}
#endif

/* The routine reads the state at these offsets. */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L) /* not C99's */
#ifdef __cplusplus
#define METER_WEIGHTING_STEP_ASSERT static_assert
#else
#define METER_WEIGHTING_STEP_ASSERT _Static_assert
#endif
METER_WEIGHTING_STEP_ASSERT(offsetof(struct meter_weighting, high) == 0 && offsetof(struct meter_weighting, low) == 16 &&
                                offsetof(struct meter_weighting, low_fraction) == 20 &&
                                offsetof(struct meter_weighting, c) == 24 && offsetof(struct meter_weighting, a) == 26 &&
                                offsetof(struct meter_weighting, k) == 28 &&
                                offsetof(struct meter_weighting_coefficients, low_pass) == 6,
                            "meter_weighting_step: the layout of struct meter_weighting");
#undef METER_WEIGHTING_STEP_ASSERT
#endif

#endif /* METER_WEIGHTING_STEP_H */
