// SPDX-License-Identifier: MIT
#include "header.hpp"

#include <string>
#include <vector>

namespace weighting_coefficients {

// Built on the first call and kept until the program ends, so the reference stays valid. The ADC's
// rates are rounded to whole numbers: 16000000 / 64 / 13 = 19230.8 gives 19231.
const std::vector<int>& common_rates() {
    static const std::vector<int> rates = {8000, 9600, 9615, 11025, 16000, 19231, 22050, 32000, 38462, 44100, 48000};
    return rates;
}

// The values are positional, so their order and the inner braces must match the fields of struct
// meter_weighting_coefficients. The two offsets go without the u suffix, which would turn a
// negative one into a large unsigned number.
std::string initialiser(const logtable::WeightingCoefficients& k) {
    return "{" + std::to_string(k.high_pass_20) + "u, " + std::to_string(k.high_pass_108) + "u, " +
           std::to_string(k.high_pass_738) + "u, {" + std::to_string(k.low_pass[0]) + "u, " +
           std::to_string(k.low_pass[1]) + "u}, " + std::to_string(k.a_offset) + ", " + std::to_string(k.c_offset) +
           "}";
}

// The opening text is fixed whatever the rates: its note on 9615, 19231 and 38462 must be changed
// by hand along with common_rates().
std::string rates_header(const std::vector<int>& rates) {
    std::string text =
        "/* SPDX-License-Identifier: 0BSD */\n"
        "/* meter_weighting_rates.h: the coefficients of meter_weighting for the\n"
        " * common sample rates, written by tools/weighting_coefficients (do not\n"
        " * edit; the tool prints them for any rate from 8000 to 48000). Each is an\n"
        " * initialiser of struct meter_weighting_coefficients:\n"
        " *\n"
        " *     static const struct meter_weighting_coefficients k = METER_WEIGHTING_16000;\n"
        " *\n"
        " * 9615, 19231 and 38462 are the rates of an ATmega's ADC converting\n"
        " * freely at 16 MHz with a prescaler of 128, 64 and 32.\n"
        " */\n"
        "#ifndef METER_WEIGHTING_RATES_H\n"
        "#define METER_WEIGHTING_RATES_H\n\n";
    for (const int rate : rates) {
        // The rate becomes part of the macro's name, so 16000 defines METER_WEIGHTING_16000.
        text += "#define METER_WEIGHTING_" + std::to_string(rate) + " " +
                initialiser(logtable::weighting_for(rate)) + "\n";
    }
    text += "\n#endif /* METER_WEIGHTING_RATES_H */\n";
    return text;
}

}  // namespace weighting_coefficients
