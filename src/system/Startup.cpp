#include "Startup.h"

#include <csignal>

namespace {
void fileSizeExceeded(int) {}
} // namespace

void startup::setUpProcess() {
    struct sigaction action {};
    action.sa_handler = fileSizeExceeded;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}
