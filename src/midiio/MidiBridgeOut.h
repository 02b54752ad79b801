// Sends the processor's MIDI to one MIDI output port on a thread of its own, so that the audio
// thread only hands messages over and never talks to a device. Built with the processor; the
// thread starts only when an output port is chosen.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

class MidiBridgeOut : public juce::Thread
{
public:
    static constexpr int kStopTimeoutMs = 5000;

    /** Builds the thread object named "Glimmerode MIDI out"; does not start it. */
    MidiBridgeOut();
    /** Stops the thread and closes the port. */
    ~MidiBridgeOut() override;

    void run() override;

    /** The identifier of the open output port, empty when none. Message thread. */
    juce::String getDeviceIdentifier() const { return deviceIdentifier; }

    /** Message thread: closes the current port; with an empty identifier stops there (true);
        otherwise opens the present port with that identifier and starts sending (true), or
        returns false when no present port has it (the previous port stays closed). */
    bool setOutputDevice (const juce::String& identifier);

    /** Thinning rate of the output (state key "midiOutRate"); 0 sends everything. */
    std::atomic<int> outputRate { 0 };

private:
    void closeOutput();

    juce::String deviceIdentifier;
    std::unique_ptr<juce::MidiOutput> output;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiBridgeOut)
};
