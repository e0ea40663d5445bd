// SPDX-License-Identifier: 0BSD
// Levels from the table: a list of x, and the level of each in dB, over
// Serial at 115200 baud, one line each: "32768: 0.00 dB" for x = db0.
// After the last x the sketch sleeps with interrupts off on an AVR, which
// also ends a simulation, and idles in yield() on other boards. The Meter
// example reads its x from an analog input.
#ifdef __AVR__
#include <avr/sleep.h>
#endif
#include <logtable.h>

// From the first table to the top of the last; db0 (log10rm)
// gives 0.00 dB.
const uint16_t xs[] = {1, 3, 10, 64, 100, 1000, 1280, 4096, 20480, log10rm, 65535};
uint8_t next_x;

void setup() {
    Serial.begin(115200);
}

void loop() {
    const uint16_t x = xs[next_x];
    char text[LOG10TEXT_SIZE];
    log10text(log10precise(x), text);
    Serial.print(x);
    Serial.print(": ");
    Serial.print(text);
    Serial.print(" dB\n");

    if (++next_x == sizeof xs / sizeof xs[0]) {
        Serial.flush();  // the last byte must leave before the part sleeps
#ifdef __AVR__
        cli();
        set_sleep_mode(SLEEP_MODE_PWR_DOWN);
        sleep_enable();
        sleep_cpu();
#else
        for (;;) {
            yield();
        }
#endif
    }
}
