#include "logtable/c_header_writer.hpp"

#include <charconv>
#include <cstddef>
#include <string_view>

namespace logtable {
namespace {

// Appends text and integers (digits by to_chars: no locale).
class Text {
public:
    Text& operator<<(std::string_view s) {
        text_.append(s);
        return *this;
    }

    Text& operator<<(int v) { return padded(v, 0); }

    // Right-aligned in width characters, never cut.
    Text& padded(int v, std::size_t width) {
        char buf[16];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        const auto len = static_cast<std::size_t>(r.ptr - buf);
        if (len < width) {
            text_.append(width - len, ' ');
        }
        text_.append(buf, len);
        return *this;
    }

    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

std::string table_name(const TableSegment& s) { return "TLog10p" + std::to_string(s.number + 1); }

// "table 1: x = 64, 80, ... 1280"
void describe(Text& t, const TableSegment& s) {
    t << "table " << s.number << ": x = " << s.first_x << ", " << s.first_x + s.step << ", ... "
      << entry_x(s, entry_count(s) - 1);
}

void write_symbols(Text& t, const TableParams& params) {
    t << "#define log10rm " << params.db0 << " /* x value for y = 0 dB */\n"
      << "#define log10rs0 " << log10rs0 << " /* table 0 step */\n"
      << "#define log10rr0 " << log10rr0 << " /* table 0 max */\n"
      << "#define log10rs1 " << log10rs1 << " /* table 1 step */\n"
      << "#define log10rr1 " << log10rr1 << " /* table 1 max */\n"
      << "#define log10rr2 " << params.dbmax << " /* table 2 max */\n";
}

// One table for the assembler, in a section of its own in a COMDAT group
// named after it: every assembler file that includes the header makes
// the table, and the linker keeps one.
void write_table_data(Text& t, const TableSegment& s, const TableParams& params) {
    constexpr int values_per_line = 8;
    const std::string name = table_name(s);
    const int n = entry_count(s);
    t << "\n/* ";
    describe(t, s);
    t << " */\n"
      << "\t.pushsection .progmem.data." << name << ",\"aG\",@progbits," << name << ",comdat\n"
      << "\t.global\t" << name << "\n"
      << "\t.type\t" << name << ", @object\n"
      << "\t.size\t" << name << ", " << 2 * n << "\n"
      << name << ":";
    for (int i = 0; i < n; ++i) {
        if (i % values_per_line == 0) {
            t << "\n\t.word\t";
        } else {
            t << ",";
        }
        t.padded(entry_value(s, entry_x(s, i), params), 6);
    }
    t << "\n\t.popsection\n";
}

// C and C++ give a variable at file scope the same symbol as the
// assembler's label, so the declarations need no extern "C".
void write_declarations(Text& t, const SegmentPlan& plan) {
    t << "\n#include <stdint.h>\n\n"
         "/* In program memory: read entry i with pgm_read_word(&TLog10p1[i]). */\n";
    for (const TableSegment& s : plan) {
        t << "extern const int16_t " << table_name(s) << "[" << entry_count(s) << "]; /* ";
        describe(t, s);
        t << " */\n";
    }
}

}  // namespace

std::string c_header_text(const TableParams& params) {
    const SegmentPlan plan = make_segments(params);
    Text t;
    t << "/* logarithm.h, written by logtable-c " << params.db0 << " " << params.dbmax << ":\n"
      << " * y = 20*log10(x/" << params.db0 << ") for a 16-bit x, in 8.8 fixed point (256 units a dB),\n"
      << " * in three tables with steps " << log10rs0 << ", " << log10rs1 << " and " << table2_step
      << ", covering x up to " << params.dbmax << ".\n"
         " * The same symbols and entries as the logarithm.txt of logtable "
      << params.db0 << " " << params.dbmax << ".\n"
         " *\n"
         " * C and C++ read the symbols as integer constants, and the tables, which\n"
         " * lie in program memory, with pgm_read_word. An assembler file (.S) that\n"
         " * includes this header, such as log10lookup.S, also assembles the table\n"
         " * data; the linker keeps one copy however many do.\n"
         " */\n"
         "#ifndef LOGARITHM_H\n"
         "#define LOGARITHM_H\n\n";
    write_symbols(t, params);
    t << "\n#ifdef __ASSEMBLER__\n";
    for (const TableSegment& s : plan) {
        write_table_data(t, s, params);
    }
    t << "\n#else\n";
    write_declarations(t, plan);
    t << "\n#endif /* __ASSEMBLER__ */\n"
         "\n#endif /* LOGARITHM_H */\n";
    return t.take();
}

void write_c_header(std::FILE* stream, const TableParams& params) {
    const std::string text = c_header_text(params);
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace logtable
