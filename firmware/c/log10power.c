/* SPDX-License-Identifier: 0BSD */
/* log10power in portable C, over table 1 of logarithm.h: see log10power.h,
 * and log10levels.h for the level. */
#include "log10power.h"

#include "log10levels.h"
#include "logarithm.h"

#if log10rr0 != 64 || log10rs1 != 16
#error "log10power: table 1 is not x = 64, 80, ..."
#endif

int16_t log10power(uint32_t p)
{
    return log10power_of(TLog10p2, LOG10POWER_KDB0(log10rm), p);
}
