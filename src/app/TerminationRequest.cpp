// The stand-alone application's SIGTERM handler and the flag it raises.
#include "app/TerminationRequest.h"

#include <csignal>

namespace
{
// A signal handler may only touch a lock-free flag of this type.
volatile std::sig_atomic_t termRequested = 0;

extern "C" void onTerminationSignal (int)
{
    termRequested = 1;
}
} // namespace

bool TerminationRequest::install()
{
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction (SIGTERM, &action, nullptr) == 0;
}

bool TerminationRequest::take() noexcept
{
    if (termRequested == 0)
        return false;

    termRequested = 0;
    return true;
}
