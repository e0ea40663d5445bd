// SPDX-License-Identifier: MIT
// The process exit statuses and the one line that each run prints.
#ifndef LOGTABLE_APP_EXIT_STATUS_HPP
#define LOGTABLE_APP_EXIT_STATUS_HPP

namespace logtable {

enum class ExitStatus : int {
    success = 0,
    bad_count = 1,
    db0_not_number = 2,
    db0_out_of_range = 3,
    dbmax_not_number = 4,
    dbmax_out_of_range = 5,
    output_failed = 6,
};

// What a run ends with: its status and the line it prints. The two
// lines of status 6 name the output file; run() prints them.
struct Outcome {
    ExitStatus status;
    const char* message;
};

inline constexpr const char* msg_done = "All done ...\n";
inline constexpr const char* msg_bad_count = "Error - bad parameter count!\n";
inline constexpr const char* msg_bad_db0 = "Error - invalid \"db0\" parameter value!\n";
inline constexpr const char* msg_bad_dbmax = "Error - invalid \"dbmax\" parameter value!\n";

}  // namespace logtable

#endif
