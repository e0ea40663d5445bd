// SPDX-License-Identifier: MIT
// The whole input range: every accepted db0 against every x of the three
// tables, and every accepted dbmax. Entries and figures are checked against
// levels computed here in long double, and each of those levels must lie
// far enough from the point where its rounding turns (1e-9 units for an
// entry, 1e-10 of the last digit for a "%.2f" figure) that the error of any
// accurate log10, about 1e-12 of those units, cannot change the file. Each
// loop gathers its findings and reports the count and the first few, so
// that a fault shows up once and not millions of times.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <limits>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "include_file_layout.hpp"
#include "logtable/segment_plan.hpp"
#include "sinks.hpp"
#include "text_writer.hpp"

namespace {

using logtable::TableParams;
using logtable::TableSegment;

constexpr int lowest_param = 1280;
constexpr int highest_param = 65535;
constexpr int last_x = 65536;  // table 2 ends here when dbmax is 65535

constexpr long double entry_margin = 1e-9L;   // units of 1/256 dB
constexpr long double figure_margin = 1e-10L;  // units of 0.01 dB

// The x = 0 entry is the level of x = 0.5; it is an integer when 2 * db0 is
// a power of ten.
constexpr int exact_zero_db0[] = {5000, 50000};

// The instrumented build runs the same checks on fewer db0: every 7th, the
// multiples of 256 (where an entry falls on db0), the two whose x = 0
// entry is an integer, and both ends.
#ifdef LOGTABLE_SANITIZED
constexpr int db0_stride = 7;
#else
constexpr int db0_stride = 1;
#endif

bool db0_checked(int db0) {
    return (db0 - lowest_param) % db0_stride == 0 || db0 % 256 == 0 || db0 == 5000 || db0 == 50000 ||
           db0 == highest_param;
}

class Findings {
public:
    // Keeps the description of the first few; counts all.
    template <typename Describe>
    void check(bool ok, Describe describe) {
        if (ok) {
            return;
        }
        if (count_ < kept) {
            text_ << "  " << describe() << "\n";
        }
        ++count_;
    }

    void add(const Findings& other) {
        if (count_ < kept) {
            text_ << other.text();
        }
        count_ += other.count_;
    }

    long count() const { return count_; }
    std::string text() const { return text_.str(); }

private:
    static constexpr long kept = 10;
    long count_ = 0;
    std::ostringstream text_;
};

// The level of x in 1/256 dB: 20 * 256 * log10(x / db0 + guard).
long double model_units(long double x, int db0, long double guard) {
    return 5120.0L * std::log10(x / db0 + guard);
}

// v rounded to an integer by adding and taking away 1.5 * 2^(p - 1), p the
// bits of the mantissa: the same as nearbyint for |v| < 2^(p - 2), without
// the rounding-mode switch that makes floor slow on x87 long doubles.
long double nearest_integer(long double v) {
    static const long double shift = std::ldexp(1.5L, std::numeric_limits<long double>::digits - 1);
    return (v + shift) - shift;
}

// Distance of v from the nearest k + 0.5, where rounding half up turns.
long double half_distance(long double v) { return std::fabs((v - 0.5L) - nearest_integer(v - 0.5L)); }

// The range figure of x that the writer puts in the file.
std::string written_figure(int x, const TableParams& params) {
    logtable::detail::StringSink sink;
    logtable::detail::TextWriter<logtable::detail::StringSink> writer(sink);
    writer.fixed2(logtable::detail::level_db(x, params.db0));
    return sink.text;
}

std::string fixed2(long double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2Lf", v);
    return buf;
}

std::string where(const TableParams& params, const TableSegment& segment, int x, int value) {
    std::ostringstream s;
    s << "db0=" << params.db0 << " table " << segment.number << " x=" << x << " entry=" << value;
    return s.str();
}

struct Db0Result {
    long entries = 0;
    long double nearest_entry = 1.0L;  // smallest distance of a rounded level from a half
    int exact_zeros = 0;               // x = 0 entries whose level is an integer
    int guard_shifted = 0;             // table 0 entries one unit above the rounding of their level
};

// The x = 0 entry: the level of x = 0.5, truncated toward zero.
void check_zero_entry(const TableParams& params, const TableSegment& table0, Db0Result& result,
                      Findings& findings) {
    const int v = logtable::entry_value(table0, 0, params);
    const long double level = model_units(0.5L, params.db0, 0.0L);
    const long double nearest = std::nearbyint(level);
    if (std::fabs(level - nearest) < entry_margin) {
        ++result.exact_zeros;
        const bool expected = std::find(std::begin(exact_zero_db0), std::end(exact_zero_db0), params.db0) !=
                              std::end(exact_zero_db0);
        findings.check(expected, [&] { return where(params, table0, 0, v) + ": level within 1e-9 of an integer"; });
        findings.check(v == static_cast<int>(nearest),
                       [&] { return where(params, table0, 0, v) + ": not the integer level"; });
        return;
    }
    findings.check(v == static_cast<int>(std::trunc(level)),
                   [&] { return where(params, table0, 0, v) + ": not the truncated level"; });
}

// Every entry and figure of the three tables for one db0, with dbmax at the
// top so that table 2 runs up to x = 65536.
Db0Result check_db0(int db0, Findings& findings) {
    const TableParams params = *logtable::make_params(db0, highest_param);
    Db0Result result;
    bool met_db0 = false;
    int highest_x = -1;
    for (const TableSegment& segment : logtable::make_segments(params)) {
        // Table 0 adds 1e-10 to x / db0 before the logarithm.
        const long double guard = segment.number == 0 ? 1e-10L : 0.0L;
        int previous = INT_MIN;
        const int n = logtable::entry_count(segment);
        for (int i = 0; i < n; ++i) {
            const int x = logtable::entry_x(segment, i);
            const int v = logtable::entry_value(segment, x, params);
            ++result.entries;
            if (segment.number == 0 && x == 0) {
                check_zero_entry(params, segment, result, findings);
            } else {
                const long double level = model_units(x, db0, guard);
                const long double distance = half_distance(level);
                result.nearest_entry = std::min(result.nearest_entry, distance);
                findings.check(distance >= entry_margin, [&] {
                    return where(params, segment, x, v) + ": level within 1e-9 of a half";
                });
                // Away from a half, as just checked, the nearest integer is
                // also the rounding with halves up.
                findings.check(v == static_cast<int>(nearest_integer(level)),
                               [&] { return where(params, segment, x, v) + ": not the rounded level"; });
                if (segment.number == 0) {
                    const long double plain = model_units(x, db0, 0.0L);
                    result.guard_shifted += v != static_cast<int>(nearest_integer(plain)) ? 1 : 0;
                }
            }
            findings.check(v >= previous,
                           [&] { return where(params, segment, x, v) + ": below the entry before it"; });
            met_db0 = met_db0 || x == db0;
            previous = v;
            highest_x = x > highest_x ? x : highest_x;
        }
        // The range figures: levels of x = 1, 64, 1280 and dbmax in dB.
        const int low_x = segment.number == 0 ? 1 : segment.first_x;
        const int high_x = segment.number == 2 ? params.dbmax : segment.x_limit;
        findings.check(logtable::detail::low_figure_x(segment) == low_x &&
                           logtable::detail::high_figure_x(segment, params) == high_x,
                       [&] { return "db0=" + std::to_string(db0) + ": range comment of the wrong x"; });
        for (const int x : {low_x, high_x}) {
            const std::string figure = written_figure(x, params);
            const long double level = 20.0L * std::log10(static_cast<long double>(x) / db0);
            findings.check(half_distance(100.0L * level) >= figure_margin, [&] {
                return "db0=" + std::to_string(db0) + " x=" + std::to_string(x) + ": figure within 1e-10 of a half";
            });
            findings.check(figure == fixed2(level), [&] {
                return "db0=" + std::to_string(db0) + " x=" + std::to_string(x) + ": figure " + figure +
                       ", expected " + fixed2(level);
            });
        }
    }
    findings.check(highest_x == last_x, [&] {
        return "db0=" + std::to_string(db0) + ": tables end at x=" + std::to_string(highest_x);
    });
    // Table 2 steps by 256 from 1280, so it reaches every db0 that is a
    // multiple of 256; table 1 ends on 1280 itself.
    findings.check(met_db0 || db0 % 256 != 0,
                   [&] { return "db0=" + std::to_string(db0) + ": no entry at x = db0"; });
    return result;
}

TEST(FullRange, EveryEntryOfEveryDb0) {
    Findings findings;
    long checked = 0;
    Db0Result all;
    for (int db0 = lowest_param; db0 <= highest_param; ++db0) {
        if (db0_checked(db0)) {
            const Db0Result r = check_db0(db0, findings);
            all.entries += r.entries;
            all.nearest_entry = std::min(all.nearest_entry, r.nearest_entry);
            all.exact_zeros += r.exact_zeros;
            all.guard_shifted += r.guard_shifted;
            ++checked;
        }
    }
    EXPECT_EQ(findings.count(), 0) << findings.text();
    // 33 + 77 + 252 entries for each db0.
    EXPECT_EQ(all.entries, checked * 362);
    EXPECT_EQ(all.exact_zeros, 2);
    if (db0_stride == 1) {
        // The count the guard's comment gives, found with 40-digit arithmetic.
        EXPECT_EQ(all.guard_shifted, 1008);
    }
    std::printf("%ld db0, nearest rounded level %.3Le units from a half\n", checked, all.nearest_entry);
}

TEST(FullRange, Table2LengthForEveryDbmax) {
    Findings findings;
    for (int dbmax = lowest_param; dbmax <= highest_param; ++dbmax) {
        const TableSegment table2 = logtable::make_segments(*logtable::make_params(lowest_param, dbmax))[2];
        const int want_count = dbmax / 256 - 3;
        int want_last = dbmax + 1;  // the first multiple of 256 above dbmax
        while (want_last % 256 != 0) {
            ++want_last;
        }
        const int count = logtable::entry_count(table2);
        findings.check(count == want_count, [&] {
            return "dbmax=" + std::to_string(dbmax) + ": " + std::to_string(count) + " entries";
        });
        const int last = count > 0 ? logtable::entry_x(table2, count - 1) : -1;
        findings.check(last == want_last, [&] {
            return "dbmax=" + std::to_string(dbmax) + ": last x=" + std::to_string(last);
        });
    }
    EXPECT_EQ(findings.count(), 0) << findings.text();
}

// The high figure of table 2, the level of dbmax, for all 4.1 billion
// pairs. Each worker takes the next db0, finds the dbmax whose figure lies
// nearest a half and checks the program's figure for that pair too.
TEST(FullRange, DbmaxFigureOfEveryPair) {
    std::vector<long double> log_x(highest_param + 1);
    for (int x = lowest_param; x <= highest_param; ++x) {
        log_x[static_cast<std::size_t>(x)] = std::log10(static_cast<long double>(x));
    }
    std::atomic<int> next_db0{lowest_param};
    std::mutex lock;
    Findings findings;
    long double nearest = 1.0L;
    long pairs = 0;
    const auto work = [&] {
        Findings mine;
        long double my_nearest = 1.0L;
        long my_pairs = 0;
        for (int db0 = next_db0++; db0 <= highest_param; db0 = next_db0++) {
            if (!db0_checked(db0)) {
                continue;
            }
            const long double base = log_x[static_cast<std::size_t>(db0)];
            long double db0_nearest = 1.0L;
            int nearest_dbmax = lowest_param;
            for (int dbmax = lowest_param; dbmax <= highest_param; ++dbmax) {
                // The figure in units of 0.01 dB.
                const long double d = half_distance(2000.0L * (log_x[static_cast<std::size_t>(dbmax)] - base));
                if (d < db0_nearest) {
                    db0_nearest = d;
                    nearest_dbmax = dbmax;
                }
            }
            my_pairs += highest_param - lowest_param + 1;
            my_nearest = std::min(my_nearest, db0_nearest);
            const TableParams params = *logtable::make_params(db0, nearest_dbmax);
            const long double level = 20.0L * std::log10(static_cast<long double>(nearest_dbmax) / db0);
            const std::string figure = written_figure(nearest_dbmax, params);
            mine.check(db0_nearest >= figure_margin, [&] {
                return "db0=" + std::to_string(db0) + " dbmax=" + std::to_string(nearest_dbmax) +
                       ": figure within 1e-10 of a half";
            });
            mine.check(figure == fixed2(level), [&] {
                return "db0=" + std::to_string(db0) + " dbmax=" + std::to_string(nearest_dbmax) + ": figure " +
                       figure + ", expected " + fixed2(level);
            });
        }
        const std::lock_guard<std::mutex> hold(lock);
        findings.add(mine);
        nearest = std::min(nearest, my_nearest);
        pairs += my_pairs;
    };
    const unsigned workers = std::max(2U, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < workers; ++i) {
        threads.emplace_back(work);
    }
    for (std::thread& t : threads) {
        t.join();
    }
    EXPECT_EQ(findings.count(), 0) << findings.text();
    long db0_count = 0;
    for (int db0 = lowest_param; db0 <= highest_param; ++db0) {
        db0_count += db0_checked(db0) ? 1 : 0;
    }
    EXPECT_EQ(pairs, db0_count * (highest_param - lowest_param + 1));
    std::printf("%ld pairs on %u threads, nearest figure %.3Le of 0.01 dB from a half\n", pairs, workers,
                nearest);
}

}  // namespace
