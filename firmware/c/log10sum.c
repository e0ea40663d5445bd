/* SPDX-License-Identifier: 0BSD */
/* log10sum in portable C over its own table: see log10sum.h, and
 * log10sum_of.h for the sum. The table is log10sum.S's (tools/
 * routine_tables writes both from the host model). */
#include "log10sum.h"

#include "log10sum_of.h"

/* The tables: begin */
static const uint16_t log10sum_table[LOG10SUM_ENTRIES] = {
    3085U, 2958U, 2836U, 2717U, 2602U, 2490U, 2383U, 2278U,
    2177U, 2080U, 1986U, 1896U, 1809U, 1725U, 1644U, 1567U,
    1492U, 1421U, 1352U, 1287U, 1224U, 1164U, 1106U, 1051U,
    999U, 948U, 900U, 855U, 811U, 769U, 730U, 692U,
    656U, 622U, 590U, 559U, 529U, 501U, 475U, 450U,
    426U, 403U, 382U, 361U, 342U, 324U, 306U, 290U,
    274U, 259U, 245U, 232U, 219U, 208U, 196U, 186U,
    176U, 166U, 157U, 149U, 140U, 133U, 126U, 119U,
    112U, 106U, 100U, 95U, 90U, 85U, 80U, 76U,
    72U, 68U, 64U, 61U, 58U, 55U, 52U, 49U,
    46U, 44U, 41U, 39U, 37U, 35U, 33U, 32U,
    30U, 28U, 27U, 26U, 24U, 23U, 22U, 21U,
    20U, 19U, 18U, 17U, 16U, 15U, 15U, 14U,
    13U, 13U, 12U, 11U, 11U, 10U, 10U, 9U,
    9U, 9U, 8U, 8U, 8U, 7U, 7U, 7U,
    6U, 6U, 6U, 6U, 6U, 5U, 5U, 5U,
    5U, 5U, 5U, 4U, 4U, 4U, 4U, 4U,
    4U, 4U, 4U, 3U, 3U, 3U, 3U, 3U,
    3U, 3U, 3U, 3U, 3U,
};
/* The tables: end */

int16_t log10sum(int16_t a, int16_t b)
{
    return log10sum_of(log10sum_table, a, b);
}
