/* SPDX-License-Identifier: MIT */
/* log10gain.c on the host, built by the host's compiler as C99: the gain of
 * every y from -32768 to 32767, one line each in hex, and y as a sample
 * scaled by it. */
#include <stdint.h>
#include <stdio.h>

#include "log10gain.h"

int main(void) {
    for (int32_t y = -32768; y <= 32767; ++y) {
        const uint32_t gain = log10gain((int16_t)y);
        if (printf("%06lX %d\n", (unsigned long)gain, log10gain_apply((int16_t)y, gain)) < 0) {
            return 1;
        }
    }
    return fflush(stdout) == 0 ? 0 : 1;
}
