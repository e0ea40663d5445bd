// SPDX-License-Identifier: MIT
// The rules by which gas_to_avra turns a GNU-syntax routine into avra's
// syntax, each on a few lines written for it, against the avra text that
// the rule asks for; and the constructs it must refuse rather than pass on.
#include "translate.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

gas_to_avra::Translation translated(const std::string& source) {
    return gas_to_avra::translate(source, {"firmware/avr-gcc/r.S", "rr_", "r.asm"});
}

struct Rule {
    const char* name;
    const char* gas;
    const char* avra;
};

void PrintTo(const Rule& rule, std::ostream* out) { *out << rule.name; }

const Rule rules[] = {
    {"licence_line_then_generated_line",
     "/* SPDX-License-Identifier: 0BSD */\n\tnop\n",
     "; SPDX-License-Identifier: 0BSD\n"
     "; Generated from firmware/avr-gcc/r.S by tools/gas_to_avra: do not edit.\n\tnop\n"},
    {"block_comment",
     "/* First line,\n * second line.\n *\n * Last. */\n",
     "; First line,\n; second line.\n;\n; Last.\n"},
    {"indented_block_comment_and_closing_line",
     "\t/* Table 0: the entry,\n\t * the fraction.\n\t */\n",
     "\t; Table 0: the entry,\n\t; the fraction.\n"},
    {"comment_after_code", "\tlsl\tr0\t\t/* rounds up */\n", "\tlsl\tr0\t\t; rounds up\n"},
    {"object_define", "#define LK_F1 4\t\t/* table 1 */\n", ".equ\tLK_F1 = 4\t\t; table 1\n"},
    {"set", "\t.set\tPW_N, 10 + (log10rm >> 11)\n", ".equ\tPW_N = 10 + (log10rm >> 11)\n"},
    {"conditions_and_error",
     "#if log10rs0 != 2 || log10rr0 > 255\n#error \"no\"\n#elif LK\n#else\n#endif\n#ifdef A\n#endif\n#ifndef B\n#endif\n",
     ".if log10rs0 != 2 || log10rr0 > 255\n.error \"no\"\n.elif LK\n.else\n.endif\n.ifdef A\n.endif\n.ifndef B\n.endif\n"},
    {"local_labels",
     ".Lloop:\n\tdec\tr21\n\tbrne\t.Lloop\n\trjmp\t.Lend\n.Lend:\tret\n",
     "rr_loop:\n\tdec\tr21\n\tbrne\trr_loop\n\trjmp\trr_end\nrr_end:\tret\n"},
    {"byte_operators",
     "\tldi\tr18, lo8(K)\n\tldi\tr19, hi8(K)\n\tldi\tr20, hlo8(K)\n\tldi\tr21, hhi8(K)\n",
     "\tldi\tr18, low(K)\n\tldi\tr19, high(K)\n\tldi\tr20, byte3(K)\n\tldi\tr21, byte4(K)\n"},
    // avra's labels count words, GNU as's bytes: outside a jump or a call a
    // label is read by lpm, as a byte address.
    {"table_labels_as_byte_addresses",
     "#define T1 (TLog10p2 - 8)\n\tsubi\tr30, lo8(-(TLog10p1))\n\tldi\tr31, hi8(100 / TLog10p3)\n",
     ".equ\tT1 = (TLog10p2 * 2 - 8)\n\tsubi\tr30, low(-(TLog10p1 * 2))\n\tldi\tr31, high(100 / (TLog10p3 * 2))\n"},
    {"own_labels_as_byte_addresses_but_not_in_jumps",
     "\tldi\tr30, lo8(.Ldigits)\n\trcall\t.Ldigits\n\tbreq\tstart\nstart:\n.Ldigits:\n",
     "\tldi\tr30, low(rr_digits * 2)\n\trcall\trr_digits\n\tbreq\tstart\nstart:\nrr_digits:\n"},
    {"macro_parameters",
     ".macro\tset2 k, j\n\tldi\tr18, lo8(\\j + \\k)\n\t.if\t\\k\n\tnop\n\t.endif\n.endm\n\tset2 3, 1\n",
     ".macro\tset2\n\tldi\tr18, low(@1 + @0)\n\t.if\t@0\n\tnop\n\t.endif\n.endmacro\n\tset2 3, 1\n"},
    {"function_like_define",
     "#define K(k, j) (B + ((4 * (k) - 6 + (j)) * S))\n\tldi\tr18, lo8(K(3, 1))\n",
     "\tldi\tr18, low((B + ((4 * (3) - 6 + (1)) * S)))\n"},
    {"rept_with_numeric_labels",
     "\t.rept\t2\n\tbrcc\t1f\n\tadd\tr27, r21\n1:\tror\tr27\n\t.endr\n\tbrne\t1b\n",
     "\tbrcc\trr_1_0\n\tadd\tr27, r21\nrr_1_0:\tror\tr27\n"
     "\tbrcc\trr_1_1\n\tadd\tr27, r21\nrr_1_1:\tror\tr27\n\tbrne\trr_1_1\n"},
    {"gnu_only_and_avra_only_parts",
     "#ifdef __GNUC__\n/* for avr-gcc */\n#include \"logarithm.h\"\n#if !defined(__AVR_HAVE_MOVW__)\n#error \"x\"\n#endif\n"
     "#else\n/* for avra */\n#endif\n#ifndef __GNUC__\n\tnop\n#endif\n",
     "; for avra\n\tnop\n"},
    // A table in program memory, read with lpm from its byte address.
    {"data_in_program_memory",
     "\tldi\tr30, lo8(.Lt)\n.Lt:\n\t.byte\t1, (K >> 8) & 255\n\t.word\t300, 400\n",
     "\tldi\tr30, low(rr_t * 2)\nrr_t:\n\t.db\t1, (K >> 8) & 255\n\t.dw\t300, 400\n"},
    {"linker_directives_dropped",
     "\t.section .text.r,\"ax\",@progbits\n\t.global\tr\n\t.type\tr, @function\nr:\n\tret\n\t.size\tr, . - r\n",
     "r:\n\tret\n"},
    {"form_chosen_by_the_multiplier",
     "#ifdef __AVR_HAVE_MUL__\n#define RR_SHIFT_ADD 0\t\t/* mul */\n#else\n#define RR_SHIFT_ADD 1\n#endif\n#if RR_SHIFT_ADD\n#endif\n",
     ".ifndef RR_SHIFT_ADD\n.equ\tRR_SHIFT_ADD = 0\t\t; mul\n.endif\n.if RR_SHIFT_ADD\n.endif\n"},
};

class GasToAvraRule : public testing::TestWithParam<Rule> {};

TEST_P(GasToAvraRule, GivesTheAvraText) {
    const gas_to_avra::Translation t = translated(GetParam().gas);
    for (const gas_to_avra::Diagnostic& d : t.errors) {
        ADD_FAILURE() << "line " << d.line << ": " << d.message;
    }
    EXPECT_EQ(t.avra, GetParam().avra);
}

std::string rule_name(const testing::TestParamInfo<Rule>& rule) { return rule.param.name; }

INSTANTIATE_TEST_SUITE_P(Rules, GasToAvraRule, testing::ValuesIn(rules), rule_name);

// The choice by __AVR_HAVE_MUL__ also gives the ATtiny form: its header,
// every line of it (the source it comes from, the file it includes and
// the symbol it sets), then the symbol set the other way and the
// routine's own file.
TEST(GasToAvra, WritesTheFormWithoutTheMultiplier) {
    const gas_to_avra::Translation t = translated(
        "/* SPDX-License-Identifier: 0BSD */\n#ifdef __AVR_HAVE_MUL__\n#define RR_SHIFT_ADD 0\n#else\n"
        "#define RR_SHIFT_ADD 1\n#endif\n");
    ASSERT_TRUE(t.errors.empty());
    EXPECT_EQ(t.without_mul,
              "; SPDX-License-Identifier: 0BSD\n"
              "; Generated from firmware/avr-gcc/r.S by tools/gas_to_avra: do not edit.\n"
              "; The form of r.asm for AVR cores without a multiplier\n"
              "; (ATtiny): it sets RR_SHIFT_ADD and includes r.asm,\n"
              "; which then multiplies by shifts and adds. Keep both files side by side.\n"
              "\n"
              ".equ\tRR_SHIFT_ADD = 1\n"
              ".include \"r.asm\"\n");
    EXPECT_TRUE(translated("\tnop\n").without_mul.empty());
}

struct Refusal {
    const char* name;
    const char* gas;
    int line;  // where the error must point
};

void PrintTo(const Refusal& r, std::ostream* out) { *out << r.name; }

const Refusal refusals[] = {
    // GNU as ranks << above +, C and avra below: 1 << 2 + 1 is 5 to one and
    // 8 to the other.
    {"shift_and_sum_unbracketed", "\tnop\n\tldi\tr18, lo8(1 << 2 + 1)\n", 2},
    {"and_and_sum_unbracketed", "\t.set\tA, 3 & 1 + 1\n", 1},
    {"include_outside_gnu_part", "#include \"logarithm.h\"\n", 1},
    {"defined_outside_gnu_part", "#if defined(X)\n#endif\n", 1},
    {"unknown_directive", "\t.balign\t2\n", 1},
    {"unknown_preprocessor_line", "#undef X\n", 1},
    {"parameter_outside_macro", "\tldi\tr18, \\k\n", 1},
    {"word_address_operator", "\tldi\tr30, pm(log10lookup)\n", 1},
    {"comment_without_end", "\tnop\n/* open\n", 2},
    {"code_after_comment", "/* note */ nop\n", 1},
    {"rept_count_not_a_number", "\t.rept\tN\n\tnop\n\t.endr\n", 1},
    {"rept_without_end", "\t.rept\t2\n\tnop\n", 1},
    {"forward_label_missing", "1:\tnop\n\tbrne\t1f\n", 2},
    {"multiplier_choice_of_another_shape", "#ifdef __AVR_HAVE_MUL__\n\tmul\tr18, r20\n#endif\n", 1},
    {"function_macro_with_wrong_arguments", "#define K(a, b) (a + b)\n\tldi\tr18, K(1)\n", 2},
};

class GasToAvraRefusal : public testing::TestWithParam<Refusal> {};

TEST_P(GasToAvraRefusal, SaysWhereAndWritesNothingToUse) {
    const gas_to_avra::Translation t = translated(GetParam().gas);
    ASSERT_FALSE(t.errors.empty()) << "translated to:\n" << t.avra;
    EXPECT_EQ(t.errors.front().line, GetParam().line) << t.errors.front().message;
}

std::string refusal_name(const testing::TestParamInfo<Refusal>& refusal) { return refusal.param.name; }

INSTANTIATE_TEST_SUITE_P(Refusals, GasToAvraRefusal, testing::ValuesIn(refusals), refusal_name);

}  // namespace
