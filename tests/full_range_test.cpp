// The whole input range: every accepted db0 against every x of the three
// tables, and every accepted dbmax against the length of table 2. Each
// loop gathers its findings and reports the count and the first few, so
// that a fault shows up once and not millions of times.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "logtable/segment_plan.hpp"

namespace {

using logtable::TableParams;
using logtable::TableSegment;

constexpr int lowest_param = 1280;
constexpr int highest_param = 65535;
constexpr int last_x = 65536;  // table 2 ends here when dbmax is 65535

// The instrumented build runs the same checks on fewer db0: every 7th, the
// multiples of 256 (where an entry falls on db0) and both ends.
#ifdef LOGTABLE_SANITIZED
constexpr int db0_stride = 7;
#else
constexpr int db0_stride = 1;
#endif

bool db0_checked(int db0) {
    return (db0 - lowest_param) % db0_stride == 0 || db0 % 256 == 0 || db0 == highest_param;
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

    long count() const { return count_; }
    std::string text() const { return text_.str(); }

private:
    static constexpr long kept = 10;
    long count_ = 0;
    std::ostringstream text_;
};

std::string where(const TableParams& params, const TableSegment& segment, int x, int value) {
    std::ostringstream s;
    s << "db0=" << params.db0 << " table " << segment.number << " x=" << x << " entry=" << value;
    return s.str();
}

// Every entry of the three tables for one db0, with dbmax at the top so
// that table 2 runs up to x = 65536. Returns the number of entries.
long check_db0(int db0, Findings& findings) {
    const TableParams params{db0, highest_param};
    long entries = 0;
    bool met_db0 = false;
    int highest_x = -1;
    for (const TableSegment& segment : logtable::make_segments(params)) {
        int previous = INT_MIN;
        const int n = logtable::entry_count(segment);
        for (int i = 0; i < n; ++i) {
            const int x = logtable::entry_x(segment, i);
            const int v = logtable::entry_value(segment, x, params);
            ++entries;
            findings.check(v >= -32768 && v <= 32767,
                           [&] { return where(params, segment, x, v) + ": beyond 16 bits"; });
            findings.check(v >= previous,
                           [&] { return where(params, segment, x, v) + ": below the entry before it"; });
            findings.check(segment.number != 0 || x != 0 || v > -32768,
                           [&] { return where(params, segment, x, v) + ": x = 0 entry at the floor"; });
            findings.check(x != db0 || v == 0, [&] { return where(params, segment, x, v) + ": not 0 dB"; });
            met_db0 = met_db0 || x == db0;
            previous = v;
            highest_x = x > highest_x ? x : highest_x;
        }
    }
    findings.check(highest_x == last_x, [&] {
        return "db0=" + std::to_string(db0) + ": tables end at x=" + std::to_string(highest_x);
    });
    // Table 2 steps by 256 from 1280, so it reaches every db0 that is a
    // multiple of 256; table 1 ends on 1280 itself.
    findings.check(met_db0 || db0 % 256 != 0,
                   [&] { return "db0=" + std::to_string(db0) + ": no entry at x = db0"; });
    return entries;
}

TEST(FullRange, EveryEntryOfEveryDb0) {
    Findings findings;
    long checked = 0;
    long entries = 0;
    for (int db0 = lowest_param; db0 <= highest_param; ++db0) {
        if (db0_checked(db0)) {
            entries += check_db0(db0, findings);
            ++checked;
        }
    }
    EXPECT_EQ(findings.count(), 0) << findings.text();
    // 33 + 77 + 252 entries for each db0.
    EXPECT_EQ(entries, checked * 362);
}

TEST(FullRange, Table2LengthForEveryDbmax) {
    Findings findings;
    for (int dbmax = lowest_param; dbmax <= highest_param; ++dbmax) {
        const TableSegment table2 = logtable::make_segments(TableParams{lowest_param, dbmax})[2];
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

}  // namespace
