#include "logtable/include_writer.hpp"

#include <algorithm>
#include <cstring>

#include "include_layout.hpp"

namespace logtable {
namespace {

// Gathers the layout's short pieces into blocks for fwrite, whose every
// call costs more than copying a piece: 0.30 rather than 0.37 million
// instructions a run (callgrind, 2048 65535). The block is smaller than
// any file, so every run fills it and writes it more than once. Errors
// stay on the stream.
class BlockSink {
public:
    explicit BlockSink(std::FILE* stream) : stream_(stream) {}

    void put(const char* s, std::size_t n) {
        while (n > 0) {
            const std::size_t k = std::min(n, sizeof block_ - used_);
            std::memcpy(block_ + used_, s, k);
            used_ += k;
            s += k;
            n -= k;
            if (used_ == sizeof block_) {
                flush();
            }
        }
    }

    void flush() {
        std::fwrite(block_, 1, used_, stream_);
        used_ = 0;
    }

private:
    std::FILE* stream_;
    std::size_t used_ = 0;
    char block_[1024] = {};
};

}  // namespace

void write_include(std::FILE* stream, const TableParams& params) {
    BlockSink sink(stream);
    detail::write_layout(sink, params);
    sink.flush();
}

}  // namespace logtable
