// SPDX-License-Identifier: MIT
// A board's core, as little of it as the library's portable examples use,
// for the 32-bit cores under qemu: Serial writes to the semihosting
// console, and yield(), where a sketch idles once its work is done, ends
// the run. Debian has no Arduino core for a board that is not an AVR one.
#ifndef LOGTABLE_TESTS_ARDUINO_API_H
#define LOGTABLE_TESTS_ARDUINO_API_H

#include <stdint.h>

class SerialPort {
public:
    void begin(unsigned long baud);
    void print(const char* text);
    void print(unsigned int value);
    void print(int value);
    void flush();
};

extern SerialPort Serial;

void yield();
void setup();
void loop();

#endif
