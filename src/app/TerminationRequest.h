// SIGTERM, the way a desktop session, a service manager or `kill` asks a Linux program to quit,
// reaches the stand-alone application as a quit request instead of ending it on the spot (which
// would skip saving the last state) or being swallowed by a library's own handler (SDL turns it
// into an event that nothing reads, so the app never quits). The handler only raises a flag; the
// application polls it on the message thread.
#pragma once

namespace TerminationRequest
{
/** Installs the SIGTERM handler. Call on the message thread before anything else in the process
    may install one (SDL leaves a handler that is not the default in place). True when installed. */
bool install();

/** True once after each SIGTERM since the last call. Message thread. */
bool take() noexcept;
} // namespace TerminationRequest
