/* SPDX-License-Identifier: 0BSD */
/* meter_bar: see meter_bar.h. The cells a level reaches are counted by
 * stepping up from the floor, which needs no division. */
#include "meter_bar.h"

static uint8_t cells_reached(int16_t level)
{
    uint8_t n = 0;
    int16_t top = METER_BAR_FLOOR + METER_BAR_STEP;
    while (n < METER_BAR_CELLS && level >= top) {
        ++n;
        top += METER_BAR_STEP;
    }
    return n;
}

void meter_bar(int16_t level, int16_t peak, char *bar)
{
    const uint8_t lit = cells_reached(level);
    const uint8_t mark = cells_reached(peak);
    for (uint8_t i = 0; i < METER_BAR_CELLS; ++i) {
        bar[i] = i < lit ? '=' : ' ';
    }
    if (mark != 0) {
        bar[mark - 1] = '|';
    }
    bar[METER_BAR_CELLS] = '\0';
}
