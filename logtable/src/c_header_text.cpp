// SPDX-License-Identifier: MIT
// Kept apart from the stream writer, so that logtable-c, which only writes
// files, links no string code (see include_text.cpp).
#include <string>

#include "c_header_layout.hpp"
#include "sinks.hpp"
#include "logtable/c_header_writer.hpp"

namespace logtable {

std::string c_header_text(const TableParams& params) {
    detail::StringSink sink;
    sink.text.reserve(8192);  // more than the largest header, 4,673 bytes
    detail::write_c_header_layout(sink, params);
    return std::move(sink.text);
}

}  // namespace logtable
