/* SPDX-License-Identifier: 0BSD */
/* log10text for avr-gcc: the same text by the same arithmetic as
 * log10text.asm, the routine for avra in the avr folder beside this one;
 * ../avr/README.md ("Levels as text") gives both. */
#include "log10text.h"

uint8_t log10text(int16_t level, char *text)
{
    char *p = text;
    uint16_t magnitude = (uint16_t)level;
    uint8_t rounding = 128;
    if (level < 0) {
        magnitude = (uint16_t)(0U - magnitude); /* -32768 gives 0x8000 */
        rounding = 127;
    }
    uint8_t whole = (uint8_t)(magnitude >> 8);
    const uint8_t fraction = (uint8_t)magnitude;
#ifdef __AVR_HAVE_MUL__
    const uint16_t scaled = (uint16_t)(fraction * 100U + rounding);
#else
    /* 100 g as 4 g + 32 g + 64 g: a multiply would be a library call.
     * The empty asm hides the three terms from the optimizer, which would
     * fold them back into fraction * 100 (avr-gcc 14 does: a call of
     * __mulhi3). */
    uint16_t g4 = (uint16_t)fraction << 2;
    uint16_t g32 = (uint16_t)(g4 << 3);
    uint16_t g64 = (uint16_t)(g32 << 1);
    __asm__("" : "+r"(g4), "+r"(g32), "+r"(g64));
    const uint16_t scaled = (uint16_t)(g4 + g32 + g64 + rounding);
#endif
    uint8_t hundredths = (uint8_t)(scaled >> 8);
    if (hundredths == 100) { /* only from a fraction of 255/256 */
        hundredths = 0;
        ++whole;
    }
    if (rounding == 127 && (whole | hundredths) != 0) {
        *p++ = '-';
    }
    /* A tens digit of 0 is left out unless a hundreds digit leads. */
    char leading_zero = '0';
    if (whole >= 100) {
        *p++ = '1';
        whole = (uint8_t)(whole - 100);
        leading_zero = 0;
    }
    char tens = '0';
    while (whole >= 10) {
        whole = (uint8_t)(whole - 10);
        ++tens;
    }
    if (tens != leading_zero) {
        *p++ = tens;
    }
    *p++ = (char)('0' + whole);
    *p++ = '.';
    tens = '0';
    while (hundredths >= 10) {
        hundredths = (uint8_t)(hundredths - 10);
        ++tens;
    }
    *p++ = tens;
    *p++ = (char)('0' + hundredths);
    *p = '\0';
    return (uint8_t)(p - text);
}
