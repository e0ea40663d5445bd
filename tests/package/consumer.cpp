// SPDX-License-Identifier: MIT
#include <logtable/include_writer.hpp>

#include <cstdio>
#include <optional>

// Exits 0 when the installed generator gives the 0 dB entry at x = db0 and
// the file's first line.
int main() {
    const std::optional<logtable::TableParams> made = logtable::make_params(1280, 1280);
    if (!made) {
        std::puts("consumer FAILED: make_params");
        return 1;
    }
    const logtable::TableParams& params = *made;
    const auto plan = logtable::make_segments(params);
    const bool ok = logtable::entry_value(plan[2], 1280, params) == 0 &&
                    logtable::include_file_text(params).rfind("\t.equ\tlog10rm=1280\t", 0) == 0;
    std::puts(ok ? "consumer ok" : "consumer FAILED");
    return ok ? 0 : 1;
}
