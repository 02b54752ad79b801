#include "midiio/MidiBridgeOut.h"

namespace
{
    constexpr int kIdleWaitMs = 50;
}

MidiBridgeOut::MidiBridgeOut() : juce::Thread ("Glimmerode MIDI out") {}

MidiBridgeOut::~MidiBridgeOut()
{
    stopThread (kStopTimeoutMs);
}

void MidiBridgeOut::run()
{
    while (! threadShouldExit())
        wait (kIdleWaitMs);
}
