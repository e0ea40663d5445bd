// SPDX-License-Identifier: MIT
// Every way a run ends, with its exit status and the one line it prints on
// standard output: the program's statuses and messages, in one table.
#ifndef LOGTABLE_APP_OUTCOMES_HPP
#define LOGTABLE_APP_OUTCOMES_HPP

#include <cstddef>

namespace logtable {

enum class Outcome {
    done,
    bad_count,
    db0_not_number,
    db0_out_of_range,
    dbmax_not_number,
    dbmax_out_of_range,
    not_created,  // no temporary file, or it could not be renamed over the file
    not_written,  // not every byte reached storage
    not_synced,   // the new file has the name, but the rename is not known to be on storage
};

struct Report {
    Outcome outcome;
    int status;        // the process exit status
    const char* line;  // a printf format: %s is the output file's name
};

inline constexpr Report reports[] = {
    {Outcome::done, 0, "All done ...\n"},
    {Outcome::bad_count, 1, "Error - bad parameter count!\n"},
    {Outcome::db0_not_number, 2, "Error - invalid \"db0\" parameter value!\n"},
    {Outcome::db0_out_of_range, 3, "Error - invalid \"db0\" parameter value!\n"},
    {Outcome::dbmax_not_number, 4, "Error - invalid \"dbmax\" parameter value!\n"},
    {Outcome::dbmax_out_of_range, 5, "Error - invalid \"dbmax\" parameter value!\n"},
    {Outcome::not_created, 6, "Error - can't create output file \"%s\"!\n"},
    {Outcome::not_written, 6, "Error - can't write output file \"%s\"!\n"},
    {Outcome::not_synced, 6, "Error - can't sync output file \"%s\"!\n"},
};

constexpr const Report& report_of(Outcome outcome) { return reports[static_cast<std::size_t>(outcome)]; }

constexpr bool every_outcome_in_its_row() {
    for (std::size_t i = 0; i < sizeof reports / sizeof reports[0]; ++i) {
        if (static_cast<std::size_t>(reports[i].outcome) != i) {
            return false;
        }
    }
    return static_cast<std::size_t>(Outcome::not_synced) + 1 == sizeof reports / sizeof reports[0];
}
static_assert(every_outcome_in_its_row(), "reports holds one row per Outcome, in the enum's order");

}  // namespace logtable

#endif
