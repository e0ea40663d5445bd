/* SPDX-License-Identifier: 0BSD */
/* log10precise in portable C, over the tables of logarithm.h: see
 * log10precise.h, and log10levels.h for the level. */
#include "log10precise.h"

#include "log10levels.h"
#include "logarithm.h"

int16_t log10precise(uint16_t x)
{
    static const struct log10tables tables = {TLog10p1, TLog10p2, TLog10p3, log10rr2};
    return log10precise_of(&tables, x);
}
