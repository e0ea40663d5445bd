/* SPDX-License-Identifier: 0BSD */
/* meter_bar: a level meter's bar as text, for a terminal or a character
 * display: METER_BAR_CELLS cells of METER_BAR_STEP units (1.5 dB) each,
 * from METER_BAR_FLOOR (-60 dB) up to 0 dB. The cells whose top the level
 * reaches show '=', the highest cell that the peak reaches shows '|', the
 * rest ' '. Levels in 8.8 dB, as log10precise and log10lookup give them. Build
 * meter_bar.c with the program.
 */
#ifndef METER_BAR_H
#define METER_BAR_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define METER_BAR_CELLS 40
#define METER_BAR_STEP 384               /* 1.5 dB */
#define METER_BAR_FLOOR (-60 * 256)      /* the bottom of the first cell */
#define METER_BAR_SIZE (METER_BAR_CELLS + 1)  /* the cells and a NUL */

/* Writes the bar of level, with the peak's mark, into bar[0..METER_BAR_SIZE). */
void meter_bar(int16_t level, int16_t peak, char *bar);

#ifdef __cplusplus
}
#endif

#endif /* METER_BAR_H */
