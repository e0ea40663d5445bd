// SPDX-License-Identifier: MIT
#include <logtable/level_text.hpp>
#include <logtable/lookup.hpp>
#include <logtable/power.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

// Exits 0 when the installed models, linked without the generator, give
// 0 dB at x = db0, within a unit of 0 dB at p = db0^2, and the text of a
// level.
int main() {
    const std::optional<logtable::TableParams> made = logtable::make_params(1280, 1280);
    if (!made) {
        std::puts("model consumer FAILED: make_params");
        return 1;
    }
    const bool ok = logtable::log10lookup(*made, 1280) == 0 &&
                    std::abs(logtable::log10power(*made, 1280U * 1280U)) <= 1 &&
                    std::strcmp(logtable::log10text(-3159).chars.data(), "-12.34") == 0;
    std::puts(ok ? "model consumer ok" : "model consumer FAILED");
    return ok ? 0 : 1;
}
