/* SPDX-License-Identifier: 0BSD */
/* log10gain: the gain of an 8.8 dB level in Q8.16 (log10gain.h). y is
 * split into its whole dB h, the high byte, and its fraction l, the low
 * byte; a table holds g = 2^24 * 10^(h / 20 dB), rounded, for h from -103
 * to 48 dB, another the factor f = (10^(l / 5120) - 1) * 2^19, rounded,
 * those of log10inverse, and
 *
 *     gain = floor((g + floor(g * f / 2^19) + 128) / 256), at most 2^24 - 1.
 *
 * The host model, logtable/inverse.hpp, gives the same gain for every y
 * and works out both tables (tools/routine_tables writes them below).
 */
#include "log10gain.h"

#ifdef __AVR__
#include <avr/pgmspace.h>
#else
#define PROGMEM
#endif

#define LOG10GAIN_FIRST (-103)
#define LOG10GAIN_DBS 152
#define LOG10GAIN_TOP 0xFFFFFFUL

/* On an AVR the tables lie in program memory, read with lpm; elsewhere,
 * and under clang, which the project's analysis runs and which takes no
 * asm constraint of avr-libc's pgm_read_*, they are plain constants, so
 * that the file is plain C99 on any other target. */
#if defined(__AVR__) && defined(__GNUC__) && !defined(__clang__)
#define LOG10GAIN_DWORD(p) pgm_read_dword(p)
#define LOG10GAIN_WORD(p) pgm_read_word(p)
#else
#define LOG10GAIN_DWORD(p) (*(p))
#define LOG10GAIN_WORD(p) (*(p))
#endif

/* The tables: begin */
static const uint32_t wholes[LOG10GAIN_DBS] PROGMEM = {
    119UL, 133UL, 150UL, 168UL, 188UL, 211UL,
    237UL, 266UL, 298UL, 335UL, 376UL, 421UL,
    473UL, 531UL, 595UL, 668UL, 749UL, 841UL,
    943UL, 1059UL, 1188UL, 1333UL, 1495UL, 1678UL,
    1882UL, 2112UL, 2370UL, 2659UL, 2983UL, 3347UL,
    3756UL, 4214UL, 4728UL, 5305UL, 5953UL, 6679UL,
    7494UL, 8409UL, 9435UL, 10586UL, 11877UL, 13327UL,
    14953UL, 16777UL, 18824UL, 21121UL, 23698UL, 26590UL,
    29835UL, 33475UL, 37560UL, 42142UL, 47285UL, 53054UL,
    59528UL, 66791UL, 74941UL, 84085UL, 94345UL, 105857UL,
    118774UL, 133266UL, 149527UL, 167772UL, 188243UL, 211213UL,
    236984UL, 265901UL, 298346UL, 334749UL, 375595UL, 421425UL,
    472846UL, 530542UL, 595278UL, 667913UL, 749411UL, 840853UL,
    943452UL, 1058571UL, 1187736UL, 1332662UL, 1495271UL, 1677722UL,
    1882435UL, 2112126UL, 2369845UL, 2659010UL, 2983458UL, 3347495UL,
    3755951UL, 4214246UL, 4728462UL, 5305422UL, 5952781UL, 6679130UL,
    7494107UL, 8408526UL, 9434522UL, 10585708UL, 11877359UL, 13326616UL,
    14952709UL, 16777216UL, 18824346UL, 21121264UL, 23698447UL, 26590095UL,
    29834578UL, 33474947UL, 37559508UL, 42142461UL, 47284619UL, 53054215UL,
    59527809UL, 66791300UL, 74941071UL, 84085265UL, 94345219UL, 105857077UL,
    118773593UL, 133266164UL, 149527095UL, 167772160UL, 188243460UL, 211212636UL,
    236984475UL, 265900954UL, 298345778UL, 334749468UL, 375595081UL, 421424612UL,
    472846192UL, 530542154UL, 595278087UL, 667912999UL, 749410711UL, 840852648UL,
    943452188UL, 1058570766UL, 1187735934UL, 1332661637UL, 1495270950UL, 1677721600UL,
    1882434596UL, 2112126356UL, 2369844749UL, 2659009543UL, 2983457777UL, 3347494683UL,
    3755950811UL, 4214246123UL,
};
static const uint16_t fractions[256] PROGMEM = {
    0U, 236U, 472U, 708U, 944U, 1180U, 1417U, 1653U,
    1890U, 2126U, 2363U, 2600U, 2837U, 3074U, 3311U, 3549U,
    3786U, 4024U, 4261U, 4499U, 4737U, 4975U, 5213U, 5451U,
    5689U, 5928U, 6166U, 6405U, 6644U, 6883U, 7121U, 7361U,
    7600U, 7839U, 8078U, 8318U, 8557U, 8797U, 9037U, 9277U,
    9517U, 9757U, 9997U, 10237U, 10478U, 10718U, 10959U, 11200U,
    11441U, 11682U, 11923U, 12164U, 12405U, 12647U, 12888U, 13130U,
    13372U, 13613U, 13855U, 14098U, 14340U, 14582U, 14824U, 15067U,
    15309U, 15552U, 15795U, 16038U, 16281U, 16524U, 16767U, 17011U,
    17254U, 17498U, 17742U, 17985U, 18229U, 18473U, 18718U, 18962U,
    19206U, 19451U, 19695U, 19940U, 20185U, 20430U, 20675U, 20920U,
    21165U, 21410U, 21656U, 21902U, 22147U, 22393U, 22639U, 22885U,
    23131U, 23377U, 23624U, 23870U, 24117U, 24363U, 24610U, 24857U,
    25104U, 25351U, 25598U, 25846U, 26093U, 26341U, 26589U, 26836U,
    27084U, 27332U, 27580U, 27829U, 28077U, 28325U, 28574U, 28823U,
    29072U, 29320U, 29570U, 29819U, 30068U, 30317U, 30567U, 30816U,
    31066U, 31316U, 31566U, 31816U, 32066U, 32316U, 32567U, 32817U,
    33068U, 33318U, 33569U, 33820U, 34071U, 34322U, 34574U, 34825U,
    35077U, 35328U, 35580U, 35832U, 36084U, 36336U, 36588U, 36840U,
    37093U, 37345U, 37598U, 37851U, 38103U, 38356U, 38609U, 38863U,
    39116U, 39369U, 39623U, 39877U, 40130U, 40384U, 40638U, 40892U,
    41147U, 41401U, 41655U, 41910U, 42165U, 42420U, 42674U, 42929U,
    43185U, 43440U, 43695U, 43951U, 44206U, 44462U, 44718U, 44974U,
    45230U, 45486U, 45742U, 45999U, 46255U, 46512U, 46769U, 47026U,
    47283U, 47540U, 47797U, 48054U, 48312U, 48569U, 48827U, 49085U,
    49343U, 49601U, 49859U, 50117U, 50376U, 50634U, 50893U, 51151U,
    51410U, 51669U, 51928U, 52188U, 52447U, 52706U, 52966U, 53225U,
    53485U, 53745U, 54005U, 54265U, 54526U, 54786U, 55046U, 55307U,
    55568U, 55829U, 56089U, 56351U, 56612U, 56873U, 57134U, 57396U,
    57658U, 57919U, 58181U, 58443U, 58705U, 58968U, 59230U, 59493U,
    59755U, 60018U, 60281U, 60544U, 60807U, 61070U, 61333U, 61597U,
    61860U, 62124U, 62388U, 62652U, 62916U, 63180U, 63444U, 63708U,
};
/* The tables: end */

uint32_t log10gain(int16_t y) {
    const int8_t h = (int8_t)((uint16_t)y >> 8);
    if (h < LOG10GAIN_FIRST) {
        return 0;
    }
    if (h > LOG10GAIN_FIRST + LOG10GAIN_DBS - 1) {
        return LOG10GAIN_TOP;
    }
    const uint32_t g = LOG10GAIN_DWORD(&wholes[h - LOG10GAIN_FIRST]);
    const uint16_t f = LOG10GAIN_WORD(&fractions[(uint8_t)y]);
    /* floor(g * f / 2^19) in 32 bits: the high half of g times f, and the
     * low half's product's carry into it, then three bits more. */
    const uint32_t high = (uint32_t)(uint16_t)(g >> 16) * f;
    const uint32_t low = ((uint32_t)(uint16_t)g * f) >> 16;
    const uint32_t sum = g + ((high + low) >> 3);
    if (sum < g || sum > 0xFFFFFF7FUL) {
        return LOG10GAIN_TOP;  /* 2^24 and more, after the rounding */
    }
    return (sum + 128) >> 8;
}

int16_t log10gain_apply(int16_t s, uint32_t gain) {
    const int32_t high = (int32_t)s * (int32_t)(uint16_t)(gain >> 16);
    const int32_t low = ((int32_t)s * (int32_t)(uint16_t)gain) >> 16;
    const int32_t product = high + low;
    if (product > 32767) {
        return 32767;
    }
    if (product < -32768) {
        return -32768;
    }
    return (int16_t)product;
}
