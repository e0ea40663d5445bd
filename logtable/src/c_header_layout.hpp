// SPDX-License-Identifier: MIT
// The layout of logarithm.h, the header for avr-gcc and any other C compiler, for any Sink
// (sinks.hpp), from the numeric segment plan. Lines end in LF.
#ifndef LOGTABLE_SRC_C_HEADER_LAYOUT_HPP
#define LOGTABLE_SRC_C_HEADER_LAYOUT_HPP

#include "logtable/segment_plan.hpp"
#include "published_table.hpp"
#include "text_writer.hpp"

namespace logtable::detail {

// "table 1: x = 64, 80, ... 1280"
template <class Sink>
void describe(TextWriter<Sink>& t, const TableSegment& s) {
    t << "table " << s.number << ": x = " << s.first_x << ", " << s.first_x + s.step << ", ... "
      << entry_x(s, entry_count(s) - 1);
}

template <class Sink>
void write_symbols(TextWriter<Sink>& t, const TableParams& params) {
    for (const Symbol& symbol : published_symbols(params)) {
        t << "#define " << symbol.name << " " << symbol.value << " /* " << symbol.header_comment << " */\n";
    }
}

// One table for the assembler, in a section of its own in a COMDAT group
// named after it: every assembler file that includes the header makes
// the table, and the linker keeps one.
template <class Sink>
void write_table_data(TextWriter<Sink>& t, const TableSegment& s, const TableParams& params) {
    const int n = entry_count(s);
    t << "\n/* ";
    describe(t, s);
    t << " */\n\t.pushsection .progmem.data.";
    write_label(t, s);
    t << ",\"aG\",@progbits,";
    write_label(t, s);
    t << ",comdat\n\t.global\t";
    write_label(t, s);
    t << "\n\t.type\t";
    write_label(t, s);
    t << ", @object\n\t.size\t";
    write_label(t, s);
    t << ", " << 2 * n << "\n";
    write_label(t, s);
    t << ":";
    for (int i = 0; i < n; ++i) {
        t << (i % entries_per_line == 0 ? "\n\t.word\t" : ",");
        t.padded(entry_value(s, entry_x(s, i), params));
    }
    t << "\n\t.popsection\n";
}

template <class Sink>
void write_extern_declarations(TextWriter<Sink>& t, const SegmentPlan& plan) {
    for (const TableSegment& s : plan) {
        t << "extern const int16_t ";
        write_label(t, s);
        t << "[" << entry_count(s) << "]; /* ";
        describe(t, s);
        t << " */\n";
    }
}

// C and C++ give a variable at file scope the same symbol as the
// assembler's label, so the declarations need no extern "C".
template <class Sink>
void write_declarations(TextWriter<Sink>& t, const SegmentPlan& plan) {
    t << "\n#include <stdint.h>\n"
         "#include <avr/pgmspace.h>\n\n"
         "/* In program memory: read entry i with LOG10TABLE_READ(TLog10p1, i). */\n"
         "#define LOG10TABLE_READ(table, i) ((int16_t)pgm_read_word(&(table)[i]))\n";
    write_extern_declarations(t, plan);
}

// Any other C or C++ compiler: the tables are const arrays, which such
// targets keep in flash and read as memory. One file of the program
// defines them (log10tables.c, with LOGARITHM_TABLES); extern "C" keeps
// their names those of C under C++ compilers that would mangle them.
template <class Sink>
void write_portable_tables(TextWriter<Sink>& t, const SegmentPlan& plan, const TableParams& params) {
    t << "\n#include <stdint.h>\n\n"
         "#ifdef __cplusplus\n"
         "extern \"C\" {\n"
         "#endif\n\n"
         "/* Const arrays: read entry i with LOG10TABLE_READ(TLog10p1, i). */\n"
         "#define LOG10TABLE_READ(table, i) ((table)[i])\n";
    write_extern_declarations(t, plan);
    t << "\n#ifdef LOGARITHM_TABLES\n";
    for (const TableSegment& s : plan) {
        const int n = entry_count(s);
        t << "\nconst int16_t ";
        write_label(t, s);
        t << "[" << n << "] = {";
        for (int i = 0; i < n; ++i) {
            t << (i == 0 ? "\n\t" : i % entries_per_line == 0 ? ",\n\t" : ",");
            t.padded(entry_value(s, entry_x(s, i), params));
        }
        t << "\n};\n";
    }
    t << "\n#endif /* LOGARITHM_TABLES */\n\n"
         "#ifdef __cplusplus\n"
         "}\n"
         "#endif\n";
}

struct CHeaderLayout {
    template <class Sink>
    void operator()(Sink& sink, const TableParams& params) const;
};

template <class Sink>
void CHeaderLayout::operator()(Sink& sink, const TableParams& params) const {
    const SegmentPlan plan = make_segments(params);
    TextWriter<Sink> t(sink);
    t << "/* logarithm.h, written by logtable-c " << params.db0 << " " << params.dbmax << ":\n"
      << " * y = 20*log10(x/" << params.db0 << ") for a 16-bit x, in 8.8 fixed point (256 units a dB),\n"
      << " * in three tables with steps " << log10rs0 << ", " << log10rs1 << " and " << table2_step
      << ", covering x up to " << params.dbmax << ".\n"
      << " * The same symbols and entries as the logarithm.txt of logtable " << params.db0 << " "
      << params.dbmax << ".\n"
      << " *\n"
         " * C and C++ read the symbols as integer constants. With avr-gcc the tables\n"
         " * lie in program memory, read with pgm_read_word, and an assembler file\n"
         " * (.S) that includes this header, such as log10lookup.S, also assembles\n"
         " * the table data; the linker keeps one copy however many do. With any\n"
         " * other compiler they are const arrays, defined in the one file that\n"
         " * defines LOGARITHM_TABLES before including this header (log10tables.c).\n"
         " */\n"
         "#ifndef LOGARITHM_H\n"
         "#define LOGARITHM_H\n\n";
    write_symbols(t, params);
    t << "\n#if defined(__ASSEMBLER__) && defined(__AVR__)\n";
    for (const TableSegment& s : plan) {
        write_table_data(t, s, params);
    }
    t << "\n#elif defined(__AVR__)\n";
    write_declarations(t, plan);
    t << "\n#elif !defined(__ASSEMBLER__)\n";
    write_portable_tables(t, plan, params);
    t << "\n#endif\n"
         "\n#endif /* LOGARITHM_H */\n";
}

}  // namespace logtable::detail

#endif
