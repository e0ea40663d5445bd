// The temporary file on POSIX systems: mkstemp in the current directory,
// rename(2) over the old name, and removal on an interrupt.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "temp_file.hpp"

namespace logtable::platform {
namespace {

// The file the signal handler removes; set only while no signal can
// arrive, so that the handler sees a whole name or none.
std::atomic<const char*> pending_temp{nullptr};

// The signals that remove the temporary file before they end the program.
constexpr int interrupt_signals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t interrupts() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : interrupt_signals) {
        sigaddset(&set, sig);
    }
    return set;
}

void remove_pending_and_die(int sig) {
    if (const char* temp = pending_temp.load(); temp != nullptr) {
        unlink(temp);
    }
    // SA_RESETHAND has restored the default action: the signal ends the
    // program once the handler returns, as the caller expects of it.
    raise(sig);
}

void catch_interrupts() {
    struct sigaction action = {};
    action.sa_handler = remove_pending_and_die;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    action.sa_mask = interrupts();
    for (const int sig : interrupt_signals) {
        struct sigaction old = {};
        // A signal the caller has the program ignore stays ignored.
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
            sigaction(sig, &action, nullptr);
        }
    }
    // A file-size limit becomes an ordinary write error.
    signal(SIGXFSZ, SIG_IGN);
}

// Interrupts are held back while the handler's file name changes. Plain
// calls rather than a guard object: the program links no unwinding code.
sigset_t hold_interrupts() {
    const sigset_t set = interrupts();
    sigset_t saved;
    sigprocmask(SIG_BLOCK, &set, &saved);
    return saved;
}

void release_interrupts(const sigset_t& saved) { sigprocmask(SIG_SETMASK, &saved, nullptr); }

// The permission bits of the regular file being replaced, or those a new
// file gets: 0666 less the umask. A link, FIFO or device of that name is
// replaced, never followed or opened.
mode_t new_file_mode(const char* name) {
    struct stat st = {};
    if (lstat(name, &st) == 0 && S_ISREG(st.st_mode)) {
        return st.st_mode & 07777;
    }
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

bool create_temp(Replacement& r, const char* name) {
    const int len = std::snprintf(r.temp_name, sizeof r.temp_name, ".%s.XXXXXX", name);
    if (len < 0 || static_cast<std::size_t>(len) >= sizeof r.temp_name) {
        return false;
    }
    catch_interrupts();
    const sigset_t saved = hold_interrupts();
    const int fd = mkstemp(r.temp_name);
    if (fd >= 0) {
        pending_temp.store(r.temp_name);
    }
    release_interrupts(saved);
    if (fd < 0) {
        return false;
    }
    if (fchmod(fd, new_file_mode(name)) != 0 || (r.stream = fdopen(fd, "wb")) == nullptr) {
        close(fd);
        remove_temp(r);
        return false;
    }
    return true;
}

bool rename_temp(const Replacement& r, const char* name) {
    const sigset_t saved = hold_interrupts();
    const bool renamed = rename(r.temp_name, name) == 0;
    if (renamed) {
        pending_temp.store(nullptr);
    }
    release_interrupts(saved);
    return renamed;
}

void remove_temp(const Replacement& r) {
    const sigset_t saved = hold_interrupts();
    unlink(r.temp_name);
    pending_temp.store(nullptr);
    release_interrupts(saved);
}

}  // namespace logtable::platform
