/* SPDX-License-Identifier: MIT */
/* The meter helpers of firmware/avr-gcc (plain C) on a core: every case of
 * tests/avr/meter_sequences.h through its helper, as the simulated AVR
 * test program runs them, and for each case one line "CASE NN DIGEST":
 * FNV-1a over the lines that program sends for it (a level as four hex
 * digits, a mean square as eight and its level as four, each line ended
 * by a LF). */
#include <stdint.h>
#include <stdio.h>

#include "meter_offset.h"
#include "meter_peak.h"
#include "meter_rms.h"
#include "meter_sequences.h"
#include "meter_smooth.h"

static uint32_t hash_text(uint32_t hash, const char *text)
{
    while (*text != '\0') {
        hash = (hash ^ (uint8_t)*text++) * 16777619UL;
    }
    return hash;
}

int main(void)
{
    uint8_t number;
    for (number = 0; number < METER_CASES; ++number) {
        const struct meter_case test = meter_case_at(number);
        struct meter_peak peak;
        struct meter_smooth smooth;
        struct meter_rms rms;
        struct meter_signal signal;
        uint32_t hash = 2166136261UL;
        int16_t value;
        char line[24];
        meter_start(&signal, test.helper == METER_RMS ? meter_sample_sequence : meter_level_sequence);
        meter_peak_init(&peak, test.first, test.second);
        meter_smooth_init(&smooth, INT16_MIN, (uint8_t)test.first, (uint8_t)test.second);
        meter_rms_init(&rms, (uint8_t)test.first);
        while (meter_next(&signal, &value)) {
            if (test.helper == METER_RMS) {
                meter_rms_update(&rms, value);
                sprintf(line, "%08lX %04X\n", (unsigned long)rms.mean_square,
                        (unsigned)(uint16_t)meter_rms_level(&rms));
            } else {
                const int16_t out = test.helper == METER_PEAK     ? meter_peak_update(&peak, value)
                                    : test.helper == METER_SMOOTH ? meter_smooth_update(&smooth, value)
                                                                  : meter_offset(value, (int16_t)test.first);
                sprintf(line, "%04X\n", (unsigned)(uint16_t)out);
            }
            hash = hash_text(hash, line);
        }
        printf("CASE %02X %08lx\n", (unsigned)number, (unsigned long)hash);
    }
    return 0;
}
