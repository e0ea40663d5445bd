// SPDX-License-Identifier: MIT
// The avra form of an AVR routine written in GNU syntax for avr-gcc (a .S
// file, read through the C preprocessor), for the few constructs that the
// routines of firmware/avr-gcc use: comments, #define and .set, #if and
// its kin, #error, local and numeric labels, lo8() and the like, labels
// as byte addresses, .macro with named parameters, .rept, and the choice
// of form by __AVR_HAVE_MUL__. Whatever else the source holds is refused,
// with its line, rather than passed on in a form avra would read otherwise.
#ifndef LOGTABLE_TOOLS_GAS_TO_AVRA_TRANSLATE_HPP
#define LOGTABLE_TOOLS_GAS_TO_AVRA_TRANSLATE_HPP

#include <string>
#include <vector>

namespace gas_to_avra {

struct Options {
    std::string source_name;   // the source as the "generated from" line names it
    std::string local_prefix;  // stands for ".L" in local labels: ".Lpick" -> "lk_pick"
    std::string output_name;   // the file name of the .asm, which the ATtiny form includes
};

struct Diagnostic {
    int line;  // 1-based line of the source
    std::string message;
};

struct Translation {
    std::string avra;         // the .asm text
    std::string without_mul;  // the ATtiny form (sets the choice, includes avra), or empty
    std::vector<Diagnostic> errors;
};

// The translation of source, a .S file's text. Where errors is not empty
// the texts are incomplete and must not be written.
Translation translate(const std::string& source, const Options& options);

}  // namespace gas_to_avra

#endif
