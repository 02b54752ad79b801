// GlimmerodeAudioProcessor: the system MIDI input ports that the processor opens itself (message
// thread). Ports are known by name; a port is opened through its identifier, which is never kept.
// Their driver threads deliver to handleIncomingMidiMessage.
#include "processor/GlimmerodeAudioProcessor.h"

bool GlimmerodeAudioProcessor::setMidiInputDeviceEnabled (const juce::String& portName, bool enable)
{
    if (portName.isEmpty())
        return true;

    if (! enable)
    {
        const auto open = std::find_if (openMidiInputs.begin(), openMidiInputs.end(),
                                        [&portName] (const auto& input) { return input->getName() == portName; });
        if (open != openMidiInputs.end())
        {
            (*open)->stop();
            openMidiInputs.erase (open);
        }
        midiInputIds.removeString (portName);
        midiInputsOpen.store (! openMidiInputs.empty(), std::memory_order_release);
        return true;
    }

    if (midiInputIds.contains (portName))
        return true;

    for (const auto& device : juce::MidiInput::getAvailableDevices())
    {
        if (device.name != portName)
            continue;

        auto input = juce::MidiInput::openDevice (device.identifier, this);
        if (input == nullptr)
            return false;

        input->start();
        openMidiInputs.push_back (std::move (input));
        midiInputIds.add (portName);
        midiInputsOpen.store (true, std::memory_order_release);
        return true;
    }
    return false;
}

bool GlimmerodeAudioProcessor::setMidiOutputDevice (const juce::String& portName)
{
    return midiBridgeOut.setOutputDevice (portName);
}
