// SPDX-License-Identifier: MIT
// The search of tools/precise_constants chooses, over every db0, the
// constants that log10precise.S holds (and the model takes from it): a
// constant changed by hand, or a way changed without searching again,
// fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <thread>

#include "logtable_firmware/constants.hpp"
#include "search.hpp"

namespace {

TEST(PreciseConstants, AreThoseTheSearchChooses) {
    namespace fw = logtable::firmware;
    // The routine's constants by name; the way that reads x itself adds none.
    const std::map<std::string, std::int64_t> in_the_routine = {
        {"LP_E0", fw::LP_E0}, {"LP_E1", fw::LP_E1}, {"LP_E2", fw::LP_E2}, {"LP_C1", fw::LP_C1},
        {"LP_C2", fw::LP_C2}, {"LP_C3", fw::LP_C3}, {"", 0},           {"LP_C5", fw::LP_C5},
        {"LP_C6", fw::LP_C6}, {"LP_C7", fw::LP_C7}, {"LP_C8", fw::LP_C8}};
    const unsigned threads = std::thread::hardware_concurrency();
    const auto choices = precise_constants::search(threads < 1 ? 1 : threads > 8 ? 8 : threads);
    ASSERT_EQ(choices.size(), in_the_routine.size());
    for (const precise_constants::Choice& c : choices) {
        const auto held = in_the_routine.find(c.way.name);
        ASSERT_NE(held, in_the_routine.end()) << c.way.name;
        EXPECT_EQ(c.constant, held->second) << c.way.name << " (x " << c.way.first_x << ".." << c.way.last_x
                                            << "): the search finds a worst error of "
                                            << static_cast<double>(c.worst / 256) << " dB with it";
        // The other whole number on the side of the centre does worse.
        EXPECT_GT(c.other_worst, c.worst) << c.way.name;
        EXPECT_LT(c.worst / 256, 0.006L) << c.way.name;
    }
}

}  // namespace
