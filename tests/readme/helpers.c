/* SPDX-License-Identifier: MIT */
/* A whole program around the avr-gcc README's lines for log10text and the
 * meter helpers (each fragment marked there stands here, line for line,
 * in its order). */
#include "log10precise.h"
#include "log10text.h"
#include "meter_peak.h"
#include "meter_rms.h"
#include "meter_rms_tc.h"
#include "meter_smooth.h"

volatile int16_t input = -3100;
volatile int16_t sink;
volatile uint8_t length;

static void levels_as_text(int16_t level)
{
    char text[LOG10TEXT_SIZE];               /* 8: "-128.00" and its NUL */
    uint8_t n = log10text(level, text);      /* "-12.34", n = 6 */
    length = n;
    sink = text[0];
}

static void meter_helpers(int16_t level, int16_t sample)
{
    struct meter_peak peak;
    meter_peak_init(&peak, 0, 30);        /* no hold, fall 30/256 dB a tick */
    struct meter_peak maximum;
    meter_peak_init(&maximum, 100, METER_PEAK_DROP);   /* hold 100 ticks, then the peak again */
    int16_t shown = meter_peak_update(&peak, level);   /* once a tick */
    int16_t held = meter_peak_update(&maximum, shown);

    struct meter_smooth smooth;
    meter_smooth_init(&smooth, level, 1, 5);   /* attack 1/2 of the way, release 1/32 */
    int16_t smoothed = meter_smooth_update(&smooth, level);

    struct meter_rms rms;
    meter_rms_init(&rms, 7);              /* time constant about 2^7 = 128 samples */
    meter_rms_update(&rms, sample);       /* every sample, signed 16-bit */
    int16_t rms_level = meter_rms_level(&rms);   /* 10·log10(mean square / db0²) */

    sink = (int16_t)(held + smoothed + rms_level);
}

static void any_time_constant(int16_t sample)
{
    struct meter_rms_tc rms;
    meter_rms_tc_init(&rms, 33553, 13);   /* S, 1 s, at 16 kHz */
    meter_rms_tc_update(&rms, sample);    /* every sample */
    int16_t level = meter_rms_tc_level(&rms);
    sink = level;
}

int main(void)
{
    levels_as_text(input);
    meter_helpers(log10precise(4096), input);
    any_time_constant(input);
    return 0;
}
