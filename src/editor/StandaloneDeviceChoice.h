// The stand-alone application's audio device from one start to the next. What is kept is the
// device the musician last set, "no device" included. The framework also records its setup again
// whenever a MIDI port is switched, naming whatever runs then: a start that found no device, or
// the default standing in for a saved device that is missing. Such a record is not a choice and
// never replaces the device kept. Message thread only.
#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace StandaloneDeviceChoice
{
/** The attribute that marks a kept setup naming no device as the musician's choice of none (a
    setup without it that names no device is what a start without a device left). */
extern const char* const kNoDeviceChosen;

/** When no output runs and the saved setup names no output device without the musician having
    chosen none (what a start without a device leaves), the current type's default output opens
    with the saved input, without being recorded as a choice. Nothing happens when the saved setup
    names an output (the framework has tried it and its own default), when the musician chose no
    device, or when there is no saved setup (the framework has tried the default). True when an
    output opened. `saved` is the setup the start read (the framework records its own copy again
    when it opens nothing, without the mark of the musician's choice). */
bool openDefaultOutputWhenNoneNamed (juce::AudioDeviceManager& devices, const juce::XmlElement* saved = nullptr);

/** `current` with the device part (type, names, rate, buffer, channels, the no-device mark) of
    `saved` when that names a device or is the choice of none (the MIDI ports stay the current
    ones). */
std::unique_ptr<juce::XmlElement> withDeviceOf (std::unique_ptr<juce::XmlElement> current, const juce::XmlElement* saved);

/** What one run of the app knows of its device: the device part to keep (the musician's last
    choice, else what was saved before the start), and what the device manager recorded and ran at
    the last save. A record that changes while the running device stays as it was is the
    framework's, not the musician's. */
struct Session
{
    std::unique_ptr<juce::XmlElement> kept, recorded;
    juce::AudioDeviceManager::AudioDeviceSetup running;
    juce::String runningType;
};

/** The session after a start that read `saved`, with the device that runs now. */
Session sessionAtStart (const juce::XmlElement* saved, const juce::AudioDeviceManager& devices);

/** Stores the manager's setup under "audioSetup": with its own device part when the musician has
    just changed the device (also to none, or only its rate, buffer or channels), else with the
    device part the session keeps. */
void save (juce::PropertySet& settings, const juce::AudioDeviceManager& devices, Session& session);
} // namespace StandaloneDeviceChoice
