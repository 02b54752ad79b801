// GlimmerodeAudioProcessor: the system MIDI input ports that the processor opens itself (message
// thread). Their driver threads deliver to handleIncomingMidiMessage.
#include "processor/GlimmerodeAudioProcessor.h"

bool GlimmerodeAudioProcessor::setMidiInputDeviceEnabled (const juce::String& identifier, bool enable)
{
    if (identifier.isEmpty())
        return false;

    const auto openIndex = [this, &identifier]
    {
        for (size_t i = 0; i < openMidiInputs.size(); ++i)
            if (openMidiInputs[i]->getIdentifier() == identifier)
                return (int) i;
        return -1;
    }();

    if (! enable)
    {
        if (openIndex >= 0)
        {
            openMidiInputs[(size_t) openIndex]->stop();
            openMidiInputs.erase (openMidiInputs.begin() + openIndex);
        }
        midiInputIds.removeString (identifier);
        midiInputsOpen.store (! openMidiInputs.empty(), std::memory_order_release);
        return true;
    }

    if (openIndex >= 0 || midiInputIds.contains (identifier))
        return false;

    bool present = false;
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        present = present || device.identifier == identifier;
    if (! present)
        return false;

    auto input = juce::MidiInput::openDevice (identifier, this);
    if (input == nullptr)
        return false;

    input->start();
    openMidiInputs.push_back (std::move (input));
    midiInputIds.add (identifier);
    midiInputsOpen.store (true, std::memory_order_release);
    return true;
}
