#include "logtable/include_writer.hpp"

#include "include_layout.hpp"

namespace logtable {
namespace {

// stdio's own buffer gathers the many short pieces; errors stay on the
// stream.
struct StreamSink {
    std::FILE* stream;
    void put(const char* s, std::size_t n) const { std::fwrite(s, 1, n, stream); }
};

}  // namespace

void write_include(std::FILE* stream, const TableParams& params) {
    StreamSink sink{stream};
    detail::write_layout(sink, params);
}

}  // namespace logtable
