#include <logtable/include_writer.hpp>

#include <cstdio>

// Exits 0 when the installed library gives the 0 dB entry at x = db0.
int main() {
    const logtable::TableParams params{1280, 1280};
    const auto plan = logtable::make_segments(params);
    const bool ok = logtable::entry_value(plan[2], 1280, params) == 0 &&
                    logtable::include_text(params).rfind("\t.equ\tlog10rm=1280\t", 0) == 0;
    std::puts(ok ? "consumer ok" : "consumer FAILED");
    return ok ? 0 : 1;
}
