// SPDX-License-Identifier: MIT
#include "logtable/include_writer.hpp"

#include "include_layout.hpp"
#include "sinks.hpp"

namespace logtable {

void write_include(std::FILE* stream, const TableParams& params) {
    detail::BlockSink sink(stream);
    detail::write_layout(sink, params);
    sink.flush();
}

}  // namespace logtable
