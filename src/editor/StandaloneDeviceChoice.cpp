// The stand-alone application's audio device from one start to the next.
#include "editor/StandaloneDeviceChoice.h"

namespace
{
const char* const kSetupKey = "audioSetup";

// The attributes of a saved setup that describe its audio device (the rest are MIDI ports).
const char* const kDeviceAttributes[] = { "deviceType",      "audioOutputDeviceName", "audioInputDeviceName",  "audioDeviceName",
                                          "audioDeviceRate", "audioDeviceBufferSize", "audioDeviceInChans",    "audioDeviceOutChans" };

bool namesDevice (const juce::XmlElement& setup)
{
    return setup.getStringAttribute ("audioOutputDeviceName").isNotEmpty() || setup.getStringAttribute ("audioInputDeviceName").isNotEmpty()
           || setup.getStringAttribute ("audioDeviceName").isNotEmpty();
}
} // namespace

bool StandaloneDeviceChoice::openDefaultOutputWhenNoneNamed (juce::AudioDeviceManager& devices)
{
    if (auto* device = devices.getCurrentAudioDevice(); device != nullptr && ! device->getActiveOutputChannels().isZero())
        return false;

    const auto saved = devices.createStateXml();
    if (saved == nullptr || saved->getStringAttribute ("audioOutputDeviceName").isNotEmpty()
        || saved->getStringAttribute ("audioDeviceName").isNotEmpty())
        return false;

    auto* type = devices.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return false;

    const auto outputs = type->getDeviceNames (false);
    if (outputs.isEmpty())
        return false;

    auto setup = devices.getAudioDeviceSetup();
    setup.outputDeviceName = outputs[juce::jlimit (0, outputs.size() - 1, type->getDefaultDeviceIndex (false))];
    setup.useDefaultOutputChannels = true;
    if (devices.setAudioDeviceSetup (setup, false).isNotEmpty())
        return false;

    auto* device = devices.getCurrentAudioDevice();
    return device != nullptr && ! device->getActiveOutputChannels().isZero();
}

std::unique_ptr<juce::XmlElement> StandaloneDeviceChoice::keepNamedDevice (std::unique_ptr<juce::XmlElement> current,
                                                                          const juce::XmlElement* saved)
{
    if (current == nullptr || namesDevice (*current))
        return current;
    return withDeviceOf (std::move (current), saved);
}

std::unique_ptr<juce::XmlElement> StandaloneDeviceChoice::withDeviceOf (std::unique_ptr<juce::XmlElement> current,
                                                                       const juce::XmlElement* saved)
{
    if (current == nullptr || saved == nullptr || ! namesDevice (*saved))
        return current;

    for (const auto* attribute : kDeviceAttributes)
    {
        if (saved->hasAttribute (attribute))
            current->setAttribute (attribute, saved->getStringAttribute (attribute));
        else
            current->removeAttribute (attribute);
    }

    return current;
}

StandaloneDeviceChoice::MissingDevice StandaloneDeviceChoice::missingAtStart (const juce::XmlElement* saved,
                                                                            const juce::AudioDeviceManager& devices)
{
    MissingDevice missing;
    const auto running = devices.getAudioDeviceSetup();
    missing.type = devices.getCurrentAudioDeviceType();
    missing.output = running.outputDeviceName;
    missing.input = running.inputDeviceName;
    if (saved == nullptr || ! namesDevice (*saved) || devices.getCurrentAudioDevice() == nullptr)
        return missing;

    const auto named = saved->getStringAttribute ("audioDeviceName");
    const auto output = named.isNotEmpty() ? named : saved->getStringAttribute ("audioOutputDeviceName");
    const auto input = named.isNotEmpty() ? named : saved->getStringAttribute ("audioInputDeviceName");
    if (saved->getStringAttribute ("deviceType") != missing.type || output != missing.output || input != missing.input)
        missing.saved = std::make_unique<juce::XmlElement> (*saved);
    return missing;
}

void StandaloneDeviceChoice::save (juce::PropertySet& settings, const juce::AudioDeviceManager& devices, MissingDevice& missing)
{
    auto current = devices.createStateXml();
    if (missing.saved != nullptr && current != nullptr && namesDevice (*current))
    {
        const auto names = [] (const juce::XmlElement& setup, const juce::String& type, const juce::String& output,
                               const juce::String& input)
        {
            return setup.getStringAttribute ("deviceType") == type && setup.getStringAttribute ("audioOutputDeviceName") == output
                   && setup.getStringAttribute ("audioInputDeviceName") == input;
        };
        const auto& stillMissing = *missing.saved;
        if (names (*current, missing.type, missing.output, missing.input))
            current = withDeviceOf (std::move (current), missing.saved.get());
        else if (! names (*current, stillMissing.getStringAttribute ("deviceType"), stillMissing.getStringAttribute ("audioOutputDeviceName"),
                          stillMissing.getStringAttribute ("audioInputDeviceName")))
            missing.saved.reset();
    }

    const auto saved = settings.getXmlValue (kSetupKey);
    const auto kept = keepNamedDevice (std::move (current), saved.get());
    settings.setValue (kSetupKey, kept.get());
}
