#include "replace_file.hpp"

#include "temp_file.hpp"

namespace logtable {

bool begin_replacement(Replacement& r, const char* name) { return platform::create_temp(r, name); }

Finish finish_replacement(Replacement& r, const char* name) {
    // All three are checked: a C runtime may report a failed final flush
    // from fflush alone, and neither through ferror nor from fclose.
    const bool flushed = std::fflush(r.stream) == 0;
    const bool clean = std::ferror(r.stream) == 0;
    const bool closed = std::fclose(r.stream) == 0;
    r.stream = nullptr;
    if (!(flushed && clean && closed)) {
        platform::remove_temp(r);
        return Finish::write_failed;
    }
    if (!platform::rename_temp(r, name)) {
        platform::remove_temp(r);
        return Finish::rename_failed;
    }
    return Finish::replaced;
}

}  // namespace logtable
