// The text of the include file: six .equ symbols and three commented,
// labelled tables of .dw words, laid out to the byte.
#ifndef LOGTABLE_INCLUDE_WRITER_HPP
#define LOGTABLE_INCLUDE_WRITER_HPP

#include <cstdio>
#include <string>
#include <string_view>

#include "logtable/segment_plan.hpp"

namespace logtable {

// The file stores every line end as CR LF. A Windows text stream turns
// "\n" into CR LF by itself; elsewhere the writer emits both bytes.
#ifdef _WIN32
inline constexpr std::string_view stream_line_end = "\n";
#else
inline constexpr std::string_view stream_line_end = "\r\n";
#endif

// The whole file body, with line_end after every line but the last.
std::string include_text(const TableParams& params, std::string_view line_end = stream_line_end);

// Writes the file body to a stream opened in text mode. Write errors are
// left on the stream for the caller to find with ferror and fclose.
void write_include(std::FILE* stream, const TableParams& params);

}  // namespace logtable

#endif
