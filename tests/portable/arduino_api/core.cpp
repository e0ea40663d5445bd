// SPDX-License-Identifier: MIT
// The stand-in core's Serial, yield() and main(), as a core calls the
// sketch: setup() once, then loop() for ever.
#include "Arduino.h"

#include <stdio.h>
#include <stdlib.h>

SerialPort Serial;

void SerialPort::begin(unsigned long) {}

void SerialPort::print(const char* text) {
    if (fputs(text, stdout) == EOF) {
        exit(2);
    }
}

void SerialPort::print(unsigned int value) {
    if (printf("%u", value) < 0) {
        exit(2);
    }
}

void SerialPort::print(int value) {
    if (printf("%d", value) < 0) {
        exit(2);
    }
}

void SerialPort::flush() {
    if (fflush(stdout) == EOF) {
        exit(2);
    }
}

void yield() {
    Serial.flush();
    exit(0);
}

int main() {
    setup();
    for (;;) {
        loop();
    }
}
