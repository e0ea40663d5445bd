// SPDX-License-Identifier: MIT
#include "logtable/c_header_writer.hpp"

#include "c_header_layout.hpp"
#include "sinks.hpp"

namespace logtable {

// Lays out the header straight into the stream through CHeaderLayout, without building a string
// first.
void write_c_header(std::FILE* stream, const TableParams& params) {
    detail::write_to_stream(stream, params, detail::CHeaderLayout{});
}

}  // namespace logtable
