// Input that the X server has already sent and that waits unread in the framework's queue. The
// framework's message loop reads its X connection only when the connection's socket turns
// readable. A call on the message thread that waits for the server's answer (the pointer position
// the tooltip and hover timers ask for several times a second) reads every event that arrived
// before that answer into Xlib's own queue, and the socket then stays quiet: a move or a click that
// came in just then waits until the next X event of any kind, which an idle window may never get.
// On a loaded machine that is a click the musician made and the app never saw. Message thread.
#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace XEventBacklog
{
/** Hands the framework's window code the events its X connection has already read and not yet
    dispatched; false when there were none (or there is no X connection). */
bool dispatchQueued();

/** Runs `request` with the framework's X connection (a Display*) held locked: what it sends there
    follows the framework's own requests in order. False (nothing run) without that connection. */
bool onFrameworkConnection (const std::function<void (void* display)>& request);
} // namespace XEventBacklog

/** Dispatches that backlog on every tick of the message thread's timer, so that no event waits
    longer than one tick for a socket that will not wake. */
class XEventBacklogDrain final : private juce::Timer
{
public:
    static constexpr int kTickMs = 10;

    XEventBacklogDrain() { startTimer (kTickMs); }
    ~XEventBacklogDrain() override { stopTimer(); }

private:
    void timerCallback() override { XEventBacklog::dispatchQueued(); }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XEventBacklogDrain)
};
