/* SPDX-License-Identifier: MIT */
/* The test program for meter_bar (firmware/avr-gcc), for any part that
 * simavr models with a USART: the bar of each case of meter_bar_cases.h
 * on a line of its own between brackets, "[BAR]", then "END NN" (the
 * cases), then sleep with interrupts off.
 */
#include <stdint.h>

#include "meter_bar.h"
#include "meter_bar_cases.h"
#include "stop_after_sending.h"
#include "usart_lines.h"

int main(void)
{
    usart_start();
    char bar[METER_BAR_SIZE];
    for (uint8_t i = 0; i < METER_BAR_CASES; ++i) {
        meter_bar(meter_bar_cases[i].level, meter_bar_cases[i].peak, bar);
        put('[');
        put_word(bar);
        put(']');
        put('\n');
    }
    put_word("END ");
    put_hex(METER_BAR_CASES, 2);
    put('\n');
    stop_after_sending();
}
