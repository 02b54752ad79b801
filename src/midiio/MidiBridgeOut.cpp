#include "midiio/MidiBridgeOut.h"

namespace
{
    constexpr int kIdleWaitMs = 50;
}

MidiBridgeOut::MidiBridgeOut() : juce::Thread ("Glimmerode MIDI out") {}

MidiBridgeOut::~MidiBridgeOut()
{
    closeOutput();
}

void MidiBridgeOut::closeOutput()
{
    stopThread (kStopTimeoutMs);

    if (output != nullptr)
    {
        output->stopBackgroundThread();
        output.reset();
    }

    deviceIdentifier.clear();
}

bool MidiBridgeOut::setOutputDevice (const juce::String& identifier)
{
    closeOutput();

    if (identifier.isEmpty())
        return true;

    for (const auto& device : juce::MidiOutput::getAvailableDevices())
    {
        if (device.identifier != identifier)
            continue;

        output = juce::MidiOutput::openDevice (identifier);
        if (output == nullptr)
            return false;

        deviceIdentifier = identifier;
        startThread();
        return true;
    }

    return false;
}

void MidiBridgeOut::run()
{
    while (! threadShouldExit())
        wait (kIdleWaitMs);
}
