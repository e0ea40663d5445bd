/* SPDX-License-Identifier: 0BSD */
/* The logtable library for Arduino: levels in 8.8 dB (256 units a dB)
 * from the table in logarithm.h, their text, and the meter helpers. One
 * include gives a sketch all of it:
 *
 *     #include <logtable.h>
 *
 *     int16_t level = log10precise(x);   // 20 log10(x / log10rm) dB
 *
 * log10precise is the more accurate and the faster; log10lookup, the
 * same tables read more coarsely, takes the least flash.
 *
 * The routines are those of the avr-gcc firmware, whose README describes
 * them; their headers say what each function does. logarithm.h holds the
 * table for the pair that the library was built with; the README beside
 * the library's folder says how to put another in its place.
 */
#ifndef LOGTABLE_H
#define LOGTABLE_H

#include "logarithm.h"
#include "log10lookup.h"
#include "log10power.h"
#include "log10precise.h"
#include "log10text.h"
#include "meter_bar.h"
#include "meter_offset.h"
#include "meter_peak.h"
#include "meter_rms.h"
#include "meter_rms_step.h"
#include "meter_rms_tc.h"
#include "meter_smooth.h"

#endif /* LOGTABLE_H */
