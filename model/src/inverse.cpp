// SPDX-License-Identifier: MIT
#include "logtable/inverse.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "log10inverse_of.h"

namespace logtable {

// Turns a level in 1/256 dB back into a 16-bit amplitude or a gain factor, and generates the
// tables that this takes. A level is split into its whole dB, which picks one entry, and its low
// byte, which picks one of 256 fractions that scale that entry up. inverse_constants feeds both
// conversions with the fractions; log10inverse takes its whole dB from there too, while log10gain
// takes them from gain_table. The source writers print the same arrays as assembler or C text. All
// indexing starts at inverse_first_db, so the assertion ties that first dB and the count to the
// header's.
static_assert(LOG10INVERSE_FIRST == inverse_first_db && LOG10INVERSE_DBS == inverse_dbs,
              "log10inverse_of.h and the model hold other whole dB");

// Each whole dB is kept as a 30-bit mantissa in two 15-bit halves with a shift: 256 * 10^(h / 20)
// = (a + b / 2^15) / 2^shift. For h = 20 the level is 2560, s = 29 - 11 = 18, m = 671088640, and
// so a = 20480, b = 0 and shift = 3: 20480 / 8 = 2560.
InverseConstants inverse_constants() {
    InverseConstants c{};
    for (int h = inverse_first_db; h <= inverse_last_db; ++h) {
        const double level = 256.0 * std::pow(10.0, h / 20.0);
        // This s brings the level into 2^29..2^30, so that a has its top bit at bit 14 and no
        // precision is lost to leading zeros.
        const int s = 29 - static_cast<int>(std::floor(std::log2(level)));
        auto m = static_cast<std::int64_t>(std::llround(std::ldexp(level, s)));
        int shift = s - 15;
        // Without this step a mantissa rounded up to 2^30 would make a = 32768, one bit more than
        // the others; halving m and taking one from the shift keeps the value.
        if (m >= (std::int64_t{1} << 30)) {  // rounded up to the next power of two
            m >>= 1;
            --shift;
        }
        c.dbs[static_cast<std::size_t>(h - inverse_first_db)] = {static_cast<std::int32_t>(m >> 15),
                                                                  static_cast<std::int32_t>(m & 0x7FFF), shift};
    }
    for (int l = 0; l < 256; ++l) {
        // 10^(l / 5120) is l / 256 dB as a factor; only the part above 1 is stored. At l = 255
        // that is about 0.1215, or some 63700 when scaled by 2^19, so one more bit of scale would
        // overflow 16 bits.
        c.fractions[static_cast<std::size_t>(l)] =
            static_cast<std::uint16_t>(std::lround(std::ldexp(std::pow(10.0, l / 5120.0) - 1.0, 19)));
    }
    return c;
}

std::string inverse_table_source(const InverseConstants& constants) {
    std::string text;
    char line[160];
    // Two entries (six bytes) a line: avra pads a line of an odd count.
    for (std::size_t i = 0; i < constants.dbs.size(); i += 2) {
        const InverseDb& d0 = constants.dbs[i];
        const InverseDb& d1 = constants.dbs[i + 1];
        std::snprintf(line, sizeof line, "\t.byte\tLI_BYTES(%d, %d, %d), LI_BYTES(%d, %d, %d)\t/* %d and %d dB */\n", d0.a, d0.b,
                      d0.shift, d1.a, d1.b, d1.shift, static_cast<int>(i) + inverse_first_db,
                      static_cast<int>(i) + inverse_first_db + 1);
        text += line;
    }
    text += ".Lfractions:\n";
    for (std::size_t l = 0; l < constants.fractions.size(); l += 8) {
        text += "\t.word\t";
        for (std::size_t k = l; k < l + 8; ++k) {
            std::snprintf(line, sizeof line, "%s%u", k == l ? "" : ", ", constants.fractions[k]);
            text += line;
        }
        text += "\n";
    }
    return text;
}

std::string inverse_table_c_source(const InverseConstants& constants) {
    std::string text = "static const int32_t wholes[LOG10INVERSE_DBS][3] = {\n";
    char line[80];
    for (const InverseDb& d : constants.dbs) {
        // The casts to long match %ld whatever type int32_t is on the host.
        std::snprintf(line, sizeof line, "    {%ld, %ld, %d},\n", static_cast<long>(d.a), static_cast<long>(d.b), d.shift);
        text += line;
    }
    text += "};\nstatic const uint16_t fractions[256] = {\n";
    for (std::size_t l = 0; l < constants.fractions.size(); l += 8) {
        text += "   ";
        for (std::size_t k = l; k < l + 8; ++k) {
            std::snprintf(line, sizeof line, " %uU,", constants.fractions[k]);
            text += line;
        }
        text += "\n";
    }
    return text + "};\n";
}

std::uint32_t inverse_entry(const InverseDb& db, std::int32_t db0) {
    return log10inverse_entry_of(db0, db.a, db.b, db.shift);
}

std::uint16_t log10inverse(const InverseConstants& constants, std::int32_t db0, std::int16_t y) {
    // Rounding down keeps the low byte a positive fraction for negative levels too: y = -300 gives
    // h = -2 and a fraction of 212, and -512 + 212 = -300.
    const int h = y >> 8;  // arithmetic: the whole dB, rounded down
    if (h < inverse_first_db) {
        // Levels outside the table saturate, to 0 below it and to 65535 above it, which also keeps
        // the index in range.
        return 0;
    }
    if (h > inverse_last_db) {
        return 0xFFFF;
    }
    return log10inverse_of(inverse_entry(constants.dbs[static_cast<std::size_t>(h - inverse_first_db)], db0),
                           constants.fractions[static_cast<std::size_t>(y & 0xFF)]);
}

std::array<std::uint32_t, gain_dbs> gain_table() {
    std::array<std::uint32_t, gain_dbs> table{};
    for (int h = inverse_first_db; h <= gain_last_db; ++h) {
        // The factor is scaled by 2^24, so 0 dB is 16777216. An entry holds factors below 256
        // only, which limits gain_last_db to 48.
        table[static_cast<std::size_t>(h - inverse_first_db)] =
            static_cast<std::uint32_t>(std::llround(std::ldexp(std::pow(10.0, h / 20.0), 24)));
    }
    return table;
}

std::string gain_table_source(const std::array<std::uint32_t, gain_dbs>& table, const InverseConstants& constants) {
    std::string text = "static const uint32_t wholes[LOG10GAIN_DBS] PROGMEM = {\n";
    char number[24];
    for (std::size_t i = 0; i < table.size(); i += 6) {
        text += "   ";
        // The bound by table.size() lets the last row be short, as the count need not be a
        // multiple of six.
        for (std::size_t k = i; k < std::min(i + 6, table.size()); ++k) {
            std::snprintf(number, sizeof number, " %luUL,", static_cast<unsigned long>(table[k]));
            text += number;
        }
        text += "\n";
    }
    text += "};\nstatic const uint16_t fractions[256] PROGMEM = {\n";
    for (std::size_t l = 0; l < constants.fractions.size(); l += 8) {
        text += "   ";
        for (std::size_t k = l; k < l + 8; ++k) {
            std::snprintf(number, sizeof number, " %uU,", constants.fractions[k]);
            text += number;
        }
        text += "\n";
    }
    return text + "};\n";
}

std::uint32_t log10gain(const std::array<std::uint32_t, gain_dbs>& table, const InverseConstants& constants,
                        std::int16_t y) {
    const int h = y >> 8;
    if (h < inverse_first_db) {
        return 0;
    }
    if (h > gain_last_db) {
        return gain_top;
    }
    const std::uint64_t g = table[static_cast<std::size_t>(h - inverse_first_db)];
    // Computes g * (1 + fraction / 2^19), then goes from a scale of 2^24 to 2^16, the 128 rounding
    // to nearest: y = 0 gives 65536. The product can take 48 bits, hence the 64-bit operands.
    const std::uint64_t gain = (g + ((g * constants.fractions[static_cast<std::size_t>(y & 0xFF)]) >> 19) + 128) >> 8;
    // Rounding and the fraction can carry the last whole dB past gain_top, so the result is
    // limited here as well.
    return gain > gain_top ? gain_top : static_cast<std::uint32_t>(gain);
}

}  // namespace logtable
