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
    if (current == nullptr || saved == nullptr || namesDevice (*current) || ! namesDevice (*saved))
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

void StandaloneDeviceChoice::save (juce::PropertySet& settings, const juce::AudioDeviceManager& devices)
{
    const auto saved = settings.getXmlValue (kSetupKey);
    const auto kept = keepNamedDevice (devices.createStateXml(), saved.get());
    settings.setValue (kSetupKey, kept.get());
}
