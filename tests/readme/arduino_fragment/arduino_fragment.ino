// SPDX-License-Identifier: MIT
// A whole sketch around the Arduino library README's first lines, built
// with arduino-builder against the library of the build.
#include <logtable.h>

void setup() {
    Serial.begin(115200);
    const uint16_t x = 4096;
    int16_t level = log10precise(x);  // 20·log10(x / db0) in 1/256 dB
    Serial.println(level);
}

void loop() {}
