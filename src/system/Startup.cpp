/*
 * Sets how the process answers a file-size limit and how malloc gives back and shares memory, all
 * in one call.
 */
#include "Startup.h"

#include <csignal>
#include <malloc.h>

namespace {
void fileSizeExceeded(int) {}
} // namespace

void startup::setUpProcess() {
    struct sigaction action {};
    action.sa_handler = fileSizeExceeded;
    sigemptyset(&action.sa_mask);
    // A system call interrupted by the caught signal resumes rather than failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024); // the library's starting value, now fixed
    mallopt(M_ARENA_MAX, 1);
}
