#include "logtable/include_writer.hpp"

#include <cstring>

#include "include_layout.hpp"

namespace logtable {
namespace {

// Collects the many short pieces of the layout and hands them to the
// stream in a few large writes; errors stay on the stream.
class StreamSink {
public:
    explicit StreamSink(std::FILE* stream) : stream_(stream) {}

    void put(const char* s, std::size_t n) {
        if (n > sizeof buf_ - used_) {
            flush();
        }
        if (n > sizeof buf_) {
            std::fwrite(s, 1, n, stream_);
            return;
        }
        std::memcpy(buf_ + used_, s, n);
        used_ += n;
    }

    void flush() {
        std::fwrite(buf_, 1, used_, stream_);
        used_ = 0;
    }

private:
    std::FILE* stream_;
    std::size_t used_ = 0;
    char buf_[4096];
};

}  // namespace

void write_include(std::FILE* stream, const TableParams& params) {
    StreamSink sink(stream);
    detail::write_layout(sink, params, stream_line_end);
    sink.flush();
}

}  // namespace logtable
