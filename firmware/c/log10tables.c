/* SPDX-License-Identifier: 0BSD */
/* The tables of logarithm.h, defined once for the program: build this
 * file with the routines of this folder, with any compiler but avr-gcc
 * (where log10lookup.S and the other routines assemble them). */
#define LOGARITHM_TABLES
#include "logarithm.h"
