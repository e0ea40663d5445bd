// SPDX-License-Identifier: MIT
#include "certificate.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <thread>

#include "log10levels.h"
#include "logtable/lookup.hpp"
#include "logtable/precise.hpp"

namespace error_certificate {
namespace {

constexpr std::uint32_t x_last = 65535;

// The stretches' places in stretches().
constexpr std::size_t lookup_at = 0;
constexpr std::size_t precise_at = 3;
constexpr std::size_t power_at = 6;

// Table 0 holds the x below 64, table 1 those below 1280, table 2 the rest.
std::size_t table_of(std::uint32_t x) {
    if (x < logtable::log10rr0) {
        return 0;
    }
    return x < logtable::log10rr1 ? 1 : 2;
}

// The p that log10power's levels hang on. Below 2^14 it drops no bit:
// every p. Above, p is W * 4^m plus the bits shifted out, with W in
// 4096..16383 and m from 1 to 9; the level depends on W and m alone and
// the exact level rises with the dropped bits, so the lowest and the
// highest p of each W and m are where its errors are largest.
std::vector<std::uint32_t> power_inputs() {
    std::vector<std::uint32_t> ps;
    for (std::uint32_t p = 1; p < (1U << 14); ++p) {
        ps.push_back(p);
    }
    for (unsigned m = 1; m <= 9; ++m) {
        for (std::uint32_t w = 1U << 12; w < (1U << 14); ++w) {
            ps.push_back(w << (2 * m));
            ps.push_back((w << (2 * m)) + ((1U << (2 * m)) - 1));
        }
    }
    return ps;
}

// The exact levels without db0, in units: 20*log10(x) for every x,
// 10*log10(p) for every p above, so that an error is a subtraction.
struct Exact {
    std::vector<long double> of_x;
    std::vector<std::uint32_t> ps;
    std::vector<long double> of_p;
};

Exact exact_levels() {
    Exact exact;
    exact.of_x.resize(x_last + 1);
    for (std::size_t x = 1; x < exact.of_x.size(); ++x) {
        exact.of_x[x] = 20.0L * std::log10(static_cast<long double>(x)) * 256.0L;
    }
    exact.ps = power_inputs();
    exact.of_p.reserve(exact.ps.size());
    for (const std::uint32_t p : exact.ps) {
        exact.of_p.push_back(10.0L * std::log10(static_cast<long double>(p)) * 256.0L);
    }
    return exact;
}

// Whether candidate is the worse: the larger error, then the lower db0,
// then the lower input.
bool worse(const Worst& candidate, const Worst& current) {
    const long double a = std::fabs(candidate.error);
    const long double b = std::fabs(current.error);
    if (a != b) {
        return a > b;
    }
    if (candidate.db0 != current.db0) {
        return candidate.db0 < current.db0;
    }
    return candidate.at < current.at;
}

void note(Worst& worst, long double error, std::uint32_t at, int db0, int dbmax) {
    ++worst.levels;
    const long double size = std::fabs(error);
    const long double largest = std::fabs(worst.error);
    if (size > largest || (size == largest && worse({worst.inputs, error, at, db0, dbmax, 0}, worst))) {
        worst.error = error;
        worst.at = at;
        worst.db0 = db0;
        worst.dbmax = dbmax;
    }
}

logtable::LookupTables tables_of(int db0, int dbmax) {
    return logtable::make_lookup_tables(*logtable::make_params(db0, dbmax));
}

// Every level of one db0. dbmax 65535: table 2 reaches 65536, so each x
// reads as itself, the way every dbmax that reaches x reads it, and the x
// below 256 read the entry of 256x; 32512: the x from 129 read table 2
// halfway at 128x; 1280: the x from 32 read table 1.
void certify_db0(int db0, const Exact& exact, std::vector<Worst>& worst) {
    const long double level_of_db0 = exact.of_x[static_cast<std::size_t>(db0)];
    const logtable::LookupTables full = tables_of(db0, 65535);
    for (std::uint32_t x = 1; x <= x_last; ++x) {
        const auto at = static_cast<std::uint16_t>(x);
        const long double level = exact.of_x[x] - level_of_db0;
        note(worst[lookup_at + table_of(x)], logtable::log10lookup(full, at) - level, x, db0, 65535);
        note(worst[precise_at + table_of(x)], logtable::log10precise(full, at) - level, x, db0, 65535);
    }
    for (const int dbmax : {32512, 1280}) {
        const logtable::LookupTables shorter = tables_of(db0, dbmax);
        for (std::uint32_t x = 1; x < 256; ++x) {
            const long double level = exact.of_x[x] - level_of_db0;
            note(worst[precise_at + table_of(x)], logtable::log10precise(shorter, static_cast<std::uint16_t>(x)) - level,
                 x, db0, dbmax);
        }
    }
    // log10power's model is log10power_of over table 1 and the constant of
    // db0, which logtable::log10power works out on every call: here once.
    const auto kdb0 = static_cast<std::int32_t>(LOG10POWER_KDB0(db0));
    for (std::size_t i = 0; i < exact.ps.size(); ++i) {
        const std::int16_t level = log10power_of(full.entries[1].data(), kdb0, exact.ps[i]);
        note(worst[power_at], level - (exact.of_p[i] - level_of_db0), exact.ps[i], db0, 0);
    }
}

std::vector<Worst> fresh() {
    std::vector<Worst> worst;
    for (const Inputs& inputs : stretches()) {
        worst.push_back({inputs});
    }
    return worst;
}

}  // namespace

const std::vector<Inputs>& stretches() {
    static const std::vector<Inputs> all = {
        {"log10lookup", 1, 63},     {"log10lookup", 64, 1279},  {"log10lookup", 1280, x_last},
        {"log10precise", 1, 63},    {"log10precise", 64, 1279}, {"log10precise", 1280, x_last},
        {"log10power", 1, 0xFFFFFFFFU},
    };
    return all;
}

std::vector<Worst> certify(int first_db0, int last_db0, unsigned threads) {
    const Exact exact = exact_levels();
    const std::size_t count = std::max(threads, 1U);
    std::vector<std::vector<Worst>> found(count, fresh());
    std::atomic<int> next_db0{first_db0};
    std::vector<std::thread> pool;
    for (std::size_t t = 0; t < count; ++t) {
        pool.emplace_back([&, t] {
            for (int db0 = next_db0++; db0 <= last_db0; db0 = next_db0++) {
                certify_db0(db0, exact, found[t]);
            }
        });
    }
    for (std::thread& thread : pool) {
        thread.join();
    }
    std::vector<Worst> worst = fresh();
    for (const std::vector<Worst>& part : found) {
        for (std::size_t s = 0; s < worst.size(); ++s) {
            worst[s].levels += part[s].levels;
            if (part[s].levels != 0 && worse(part[s], worst[s])) {
                const std::uint64_t levels = worst[s].levels;
                worst[s] = part[s];
                worst[s].levels = levels;
            }
        }
    }
    return worst;
}

}  // namespace error_certificate
