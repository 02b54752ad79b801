// The stand-alone application's audio device from one start to the next. A device that was
// missing or would not open is never taken for the musician's choice: a start that found none
// opens the default device again, and a setup that names no device is not saved over one that
// does. Message thread only.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace StandaloneDeviceChoice
{
/** When no output runs and the saved setup names no output device (what a start without a
    device leaves), the current type's default output opens with the saved input, without being
    recorded as a choice. Nothing happens when the saved setup names an output (the framework
    has tried it and its own default) or when there is no saved setup (the framework has tried
    the default). True when an output opened. */
bool openDefaultOutputWhenNoneNamed (juce::AudioDeviceManager& devices);

/** The setup to save: `current`, except that one naming no audio device takes the device part
    (type, names, rate, buffer, channels) of `saved` when that names a device. */
std::unique_ptr<juce::XmlElement> keepNamedDevice (std::unique_ptr<juce::XmlElement> current, const juce::XmlElement* saved);

/** `current` with the device part of `saved` when that names a device (the MIDI ports stay the
    current ones). */
std::unique_ptr<juce::XmlElement> withDeviceOf (std::unique_ptr<juce::XmlElement> current, const juce::XmlElement* saved);

/** A saved device that did not open at the start, and the device the framework opened instead.
    The framework records its setup again whenever a MIDI port is switched, naming the device that
    runs: while that is still the stand-in, the missing device is what gets saved. */
struct MissingDevice
{
    std::unique_ptr<juce::XmlElement> saved;
    juce::String type, output, input;
};

/** After a start: the saved setup when it names a device other than the one that runs. */
MissingDevice missingAtStart (const juce::XmlElement* saved, const juce::AudioDeviceManager& devices);

/** Stores the manager's setup under "audioSetup", keeping a named device as above, and a device
    missing at the start while its stand-in runs (forgotten once the musician picks another). */
void save (juce::PropertySet& settings, const juce::AudioDeviceManager& devices, MissingDevice& missing);
} // namespace StandaloneDeviceChoice
