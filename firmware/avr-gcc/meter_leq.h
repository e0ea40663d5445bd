/* SPDX-License-Identifier: 0BSD */
/* meter_leq: the equivalent continuous level of a period, the level of
 * the mean of the squares of every sample since the start: a 64-bit sum
 * of squares (each at most 2^30) and a 32-bit count hold 24 hours at
 * 48 kHz (4,147,200,000 samples) without overflow. The level is
 * 10*log10(sum / count / db0^2) in 8.8 dB, as log10power gives levels,
 * from three levels of log10power (each within 0.0045 dB) and the whole
 * octaves by which the sum is brought into 32 bits: within 0.02 dB of the
 * exact level. An empty period, or one of silence, gives METER_FLOOR.
 * Build meter_leq.c with the program, and log10power.S with it.
 */
#ifndef METER_LEQ_H
#define METER_LEQ_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct meter_leq {
    uint64_t sum;
    uint32_t count;
};

/* A new period: no samples yet. */
void meter_leq_start(struct meter_leq *leq);

/* One sample into the period. */
void meter_leq_update(struct meter_leq *leq, int16_t sample);

/* A sum of squares of count samples into the period at once. */
void meter_leq_add(struct meter_leq *leq, uint32_t sum_of_squares, uint8_t count);

/* The level of the period so far, 8.8 dB against db0 of logarithm.h. */
int16_t meter_leq_level(const struct meter_leq *leq);

#ifdef __cplusplus
}
#endif

#endif /* METER_LEQ_H */
