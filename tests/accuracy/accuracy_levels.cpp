// SPDX-License-Identifier: MIT
// The levels of the host-side routines for doc/accuracy.py, which draws
// and summarises their error against the exact level; ROUTINE is lookup
// (log10lookup) or precise (log10precise):
//   accuracy_levels ROUTINE DB0 DBMAX   "x level" for every x from 1 to
//                                       65535 (level in units of 1/256 dB)
//   accuracy_levels ROUTINE --worst N   for every Nth db0 from 1280 up,
//                                       with dbmax 65535, "db0 table x
//                                       error" for the x of each table
//                                       where the level is furthest from
//                                       20*log10(x/db0) (error in dB, the
//                                       level less the exact one)
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "logtable/lookup.hpp"
#include "logtable/precise.hpp"

namespace {

constexpr int last_x = 65535;

using Routine = std::int16_t (*)(const logtable::LookupTables&, std::uint16_t);

std::optional<Routine> routine_named(std::string_view name) {
    if (name == "lookup") {
        return static_cast<Routine>(logtable::log10lookup);
    }
    if (name == "precise") {
        return static_cast<Routine>(logtable::log10precise);
    }
    return std::nullopt;
}

int table_of(int x) { return x < logtable::log10rr0 ? 0 : x < logtable::log10rr1 ? 1 : 2; }

int print_levels(Routine level_of, const logtable::TableParams& params) {
    const logtable::LookupTables tables = logtable::make_lookup_tables(params);
    for (int x = 1; x <= last_x; ++x) {
        if (std::printf("%d %d\n", x, level_of(tables, static_cast<std::uint16_t>(x))) < 0) {
            return 1;
        }
    }
    return 0;
}

int print_worst(Routine level_of, int stride) {
    // 20*log10(x/db0) = 20*log10(x) - 20*log10(db0): one logarithm per x.
    std::vector<double> db_of_x(last_x + 1);
    for (int x = 1; x <= last_x; ++x) {
        db_of_x[static_cast<std::size_t>(x)] = 20.0 * std::log10(static_cast<double>(x));
    }
    for (int db0 = logtable::param_min; db0 <= logtable::param_max; db0 += stride) {
        const logtable::LookupTables tables = logtable::make_lookup_tables(*logtable::make_params(db0, last_x));
        const double db_of_db0 = 20.0 * std::log10(static_cast<double>(db0));
        double worst[3] = {0.0, 0.0, 0.0};
        int worst_x[3] = {0, 0, 0};
        for (int x = 1; x <= last_x; ++x) {
            const double level = level_of(tables, static_cast<std::uint16_t>(x)) / 256.0;
            const double error = level - (db_of_x[static_cast<std::size_t>(x)] - db_of_db0);
            const int t = table_of(x);
            if (std::fabs(error) > std::fabs(worst[t])) {
                worst[t] = error;
                worst_x[t] = x;
            }
        }
        for (int t = 0; t < 3; ++t) {
            if (std::printf("%d %d %d %.9f\n", db0, t, worst_x[t], worst[t]) < 0) {
                return 1;
            }
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Routine> routine = argc == 4 ? routine_named(argv[1]) : std::nullopt;
    if (routine && std::string_view(argv[2]) == "--worst") {
        const int stride = std::atoi(argv[3]);
        if (stride > 0) {
            return print_worst(*routine, stride) != 0 || std::fflush(stdout) != 0 ? 1 : 0;
        }
    } else if (routine) {
        const std::optional<logtable::TableParams> params =
            logtable::make_params(std::atoll(argv[2]), std::atoll(argv[3]));
        if (params) {
            return print_levels(*routine, *params) != 0 || std::fflush(stdout) != 0 ? 1 : 0;
        }
    }
    std::fputs("usage: accuracy_levels lookup|precise DB0 DBMAX | accuracy_levels lookup|precise --worst N\n",
               stderr);
    return 2;
}
