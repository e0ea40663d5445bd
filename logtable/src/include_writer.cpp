// SPDX-License-Identifier: MIT
#include "logtable/include_writer.hpp"

#include "include_file_layout.hpp"
#include "sinks.hpp"

namespace logtable {

// Writes the include file through a 1024-byte block buffer, leaving the stream open for the caller
// to check and close.
void write_include(std::FILE* stream, const TableParams& params) {
    detail::write_to_stream(stream, params, detail::IncludeFileLayout{});
}

}  // namespace logtable
