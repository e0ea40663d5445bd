/* SPDX-License-Identifier: 0BSD */
/* meter_weighting_rates.h: the coefficients of meter_weighting for the
 * common sample rates, written by tools/weighting_coefficients (do not
 * edit; the tool prints them for any rate from 8000 to 48000). Each is an
 * initialiser of struct meter_weighting_coefficients:
 *
 *     static const struct meter_weighting_coefficients k = METER_WEIGHTING_16000;
 *
 * 9615, 19231 and 38462 are the rates of an ATmega's ADC converting
 * freely at 16 MHz with a prescaler of 128, 64 and 32.
 */
#ifndef METER_WEIGHTING_RATES_H
#define METER_WEIGHTING_RATES_H

#define METER_WEIGHTING_8000 {1052u, 5312u, 28537u, {64370u, 65198u}, 1309, 1522}
#define METER_WEIGHTING_9600 {878u, 4458u, 24917u, {63189u, 65323u}, 1432, 1531}
#define METER_WEIGHTING_9615 {876u, 4451u, 24887u, {64256u, 64257u}, 1432, 1531}
#define METER_WEIGHTING_11025 {765u, 3899u, 22367u, {63961u, 63962u}, 1509, 1534}
#define METER_WEIGHTING_16000 {528u, 2713u, 16437u, {59585u, 64831u}, 1678, 1545}
#define METER_WEIGHTING_19231 {440u, 2265u, 14009u, {60016u, 61456u}, 1741, 1547}
#define METER_WEIGHTING_22050 {384u, 1980u, 12407u, {57713u, 62095u}, 1780, 1548}
#define METER_WEIGHTING_32000 {265u, 1371u, 8832u, {54121u, 55959u}, 1866, 1553}
#define METER_WEIGHTING_38462 {220u, 1142u, 7438u, {50136u, 53544u}, 1898, 1555}
#define METER_WEIGHTING_44100 {192u, 998u, 6537u, {49041u, 50799u}, 1917, 1554}
#define METER_WEIGHTING_48000 {176u, 917u, 6032u, {46686u, 50594u}, 1928, 1554}

#endif /* METER_WEIGHTING_RATES_H */
