// SPDX-License-Identifier: 0BSD
// A level meter on an Arduino Uno: x, and its level in dB from the table,
// over Serial at 115200 baud, one line each: "2048: 0.00 dB". A meter reads
// x from its analog input, through a peak or RMS detector, and goes on for
// ever; this sketch takes its x from a list and, at the end of the list,
// sleeps with interrupts off, which also ends a simulation.
//
// Beside this file in the sketch folder: logarithm.h, the table that
// "logtable-c DB0 DBMAX" writes, and the routines from the avr-gcc
// examples, log10lookup.S, log10lookup.h, log10text.c and log10text.h (see
// the README above this folder). The Arduino build compiles the .S and .c
// files of the sketch folder with the sketch.
#include <avr/sleep.h>

#include "log10lookup.h"
#include "log10text.h"
#include "logarithm.h"

// From the first table to the top of the last; db0 (log10rm)
// gives 0.00 dB.
const uint16_t xs[] = {1, 3, 10, 64, 100, 1000, 1280, log10rm, 4096, 20480, 65535};
uint8_t next_x;

void setup() {
    Serial.begin(115200);
}

void loop() {
    const uint16_t x = xs[next_x];
    char text[LOG10TEXT_SIZE];
    log10text(log10lookup(x), text);
    Serial.print(x);
    Serial.print(": ");
    Serial.print(text);
    Serial.print(" dB\n");

    if (++next_x == sizeof xs / sizeof xs[0]) {
        Serial.flush();  // the last byte must leave before the part sleeps
        cli();
        set_sleep_mode(SLEEP_MODE_PWR_DOWN);
        sleep_enable();
        sleep_cpu();
    }
}
