// The stand-alone application's audio device from one start to the next.
#include "editor/StandaloneDeviceChoice.h"

// Tells a musician's decision to run without a device from a setup that merely names none.
const char* const StandaloneDeviceChoice::kNoDeviceChosen = "noAudioDeviceChosen";

namespace
{
const char* const kSetupKey = "audioSetup";

// The attributes of a saved setup that describe its audio device (the rest are MIDI ports).
const char* const kDeviceAttributes[] = { "deviceType",         "audioOutputDeviceName", "audioInputDeviceName",
                                          "audioDeviceName",    "audioDeviceRate",       "audioDeviceBufferSize",
                                          "audioDeviceInChans", "audioDeviceOutChans",   StandaloneDeviceChoice::kNoDeviceChosen };

bool namesDevice (const juce::XmlElement& setup)
{
    return setup.getStringAttribute ("audioOutputDeviceName").isNotEmpty() || setup.getStringAttribute ("audioInputDeviceName").isNotEmpty()
           || setup.getStringAttribute ("audioDeviceName").isNotEmpty();
}

// Running without a device counts as a choice too, and is kept like a named one.
bool isChoice (const juce::XmlElement& setup)
{
    return namesDevice (setup) || setup.getBoolAttribute (StandaloneDeviceChoice::kNoDeviceChosen);
}

/** Only the device attributes of a setup. */
std::unique_ptr<juce::XmlElement> devicePartOf (const juce::XmlElement* setup)
{
    if (setup == nullptr)
        return nullptr;

    auto part = std::make_unique<juce::XmlElement> (setup->getTagName());
    // An attribute missing from the setup stays missing in the copy, a difference that
    // sameDevicePart and withDeviceOf both act on.
    for (const auto* attribute : kDeviceAttributes)
        if (setup->hasAttribute (attribute))
            part->setAttribute (attribute, setup->getStringAttribute (attribute));
    return part;
}

bool sameDevicePart (const juce::XmlElement* a, const juce::XmlElement* b)
{
    // Two missing setups are equal; a missing one never equals a present one.
    if (a == nullptr || b == nullptr)
        return a == b;
    // Presence is compared as well as text, because an absent attribute and an empty one both read
    // as an empty string.
    for (const auto* attribute : kDeviceAttributes)
        if (a->hasAttribute (attribute) != b->hasAttribute (attribute) || a->getStringAttribute (attribute) != b->getStringAttribute (attribute))
            return false;
    return true;
}
} // namespace

bool StandaloneDeviceChoice::openDefaultOutputWhenNoneNamed (juce::AudioDeviceManager& devices, const juce::XmlElement* saved)
{
    // The decision to have no device is respected: no default is opened over it.
    if (saved != nullptr && saved->getBoolAttribute (kNoDeviceChosen))
        return false;

    if (auto* device = devices.getCurrentAudioDevice(); device != nullptr && ! device->getActiveOutputChannels().isZero())
        return false;

    // An output that is recorded but did not open, such as an unplugged interface, is not replaced
    // here; only a record without an output name goes on.
    const auto recorded = devices.createStateXml();
    if (recorded == nullptr || recorded->getStringAttribute ("audioOutputDeviceName").isNotEmpty()
        || recorded->getStringAttribute ("audioDeviceName").isNotEmpty() || recorded->getBoolAttribute (kNoDeviceChosen))
        return false;

    auto* type = devices.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return false;

    const auto outputs = type->getDeviceNames (false);
    if (outputs.isEmpty())
        return false;

    auto setup = devices.getAudioDeviceSetup();
    // The default index may be -1 when the system reports none; it is then raised to 0, the first
    // output. The list is known not to be empty, so the range is valid.
    setup.outputDeviceName = outputs[juce::jlimit (0, outputs.size() - 1, type->getDefaultDeviceIndex (false))];
    setup.useDefaultOutputChannels = true;
    // Passing false keeps JUCE from recording this as the user's chosen device, so save does not
    // take it for a choice. A non-empty return is an error message.
    if (devices.setAudioDeviceSetup (setup, false).isNotEmpty())
        return false;

    // Asked again, because a setup can be accepted without any output channel being active.
    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr && ! device->getActiveOutputChannels().isZero();
}

std::unique_ptr<juce::XmlElement> StandaloneDeviceChoice::withDeviceOf (std::unique_ptr<juce::XmlElement> current,
                                                                       const juce::XmlElement* saved)
{
    if (current == nullptr || saved == nullptr || ! isChoice (*saved))
        return current;

    // Attributes the saved setup lacks are removed, or the result would mix two devices. The
    // others, such as the MIDI ports, stay those of the current setup.
    for (const auto* attribute : kDeviceAttributes)
    {
        if (saved->hasAttribute (attribute))
            current->setAttribute (attribute, saved->getStringAttribute (attribute));
        else
            current->removeAttribute (attribute);
    }

    return current;
}

StandaloneDeviceChoice::Session StandaloneDeviceChoice::sessionAtStart (const juce::XmlElement* saved, const juce::AudioDeviceManager& devices)
{
    // Takes the baseline that save compares with, so it belongs after the device has been opened;
    // otherwise the opening itself could look like a change.
    Session session;
    if (saved != nullptr && isChoice (*saved))
        session.kept = devicePartOf (saved);
    const auto recorded = devices.createStateXml();
    session.recorded = devicePartOf (recorded.get());
    session.running = devices.getAudioDeviceSetup();
    session.runningType = devices.getCurrentAudioDeviceType();
    return session;
}

void StandaloneDeviceChoice::save (juce::PropertySet& settings, const juce::AudioDeviceManager& devices, Session& session)
{
    auto current = devices.createStateXml();
    auto recorded = devicePartOf (current.get());
    // Both the record and what runs must differ before a new choice is assumed. The default opened
    // by openDefaultOutputWhenNoneNamed changes only what runs, so the kept choice survives it.
    const auto running = devices.getAudioDeviceSetup();
    const auto runningType = devices.getCurrentAudioDeviceType();

    // The record changed with the device that runs: the musician set it (a device, its rate, its
    // buffer, its channels, or none at all).
    if (recorded != nullptr && ! sameDevicePart (recorded.get(), session.recorded.get())
        && (running != session.running || runningType != session.runningType))
    {
        session.kept = devicePartOf (recorded.get());
        // A changed record without a name means the device was switched off, and the mark lets the
        // next start know.
        if (! namesDevice (*session.kept))
            session.kept->setAttribute (kNoDeviceChosen, true);
    }
    // The baseline moves on with every save, after the comparison, so the next call looks only at
    // later changes.
    session.recorded = std::move (recorded);
    session.running = running;
    session.runningType = runningType;

    // Writes the kept device in place of the recorded one, so a choice that could not be opened
    // this time is still there at the next start.
    settings.setValue (kSetupKey, withDeviceOf (std::move (current), session.kept.get()).get());
}
