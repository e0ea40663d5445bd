/* SPDX-License-Identifier: 0BSD */
/* log10lookup in portable C, over the tables of logarithm.h: see
 * log10lookup.h, and log10levels.h for the level. */
#include "log10lookup.h"

#include "log10levels.h"
#include "logarithm.h"

int16_t log10lookup(uint16_t x)
{
    static const struct log10tables tables = {TLog10p1, TLog10p2, TLog10p3, log10rr2};
    return log10lookup_of(&tables, x);
}
