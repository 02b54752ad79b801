// The stand-alone editor on a device manager of the test's own, whose one device sings into its
// inputs what the test gives it, and the note messages that reach the synth from there.
#pragma once

#include "EditorTestSupport.h"

#include "support/SingingAudioDevice.h"
#include "support/StandaloneWrapper.h"
#include "support/VirtualDisplay.h"
#include "voice/TestSignals.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace editortest
{
/** Whether the condition comes true within the time, looked at every 5 ms. */
inline bool waitFor (const std::function<bool()>& condition, int ms = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

/** The sample rate the singing device runs at. */
inline constexpr double singerRate = 44100.0;

class StandaloneSingerFixture : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The audio settings dialog is a window: the display is there before the framework first
        // looks for one.
        if (privateDisplay().ok())
        {
            ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
        }
        type = std::make_unique<glimmerode::testing::StandaloneWrapper>();
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            editor->requestVoiceInput (false, false);
            editor->useStandaloneDeviceManager (nullptr);
            if (auto* dialog = editor->getAudioSettingsDialog())
                delete dialog;
        }
        EditorFixture::TearDown();
        manager.closeAudioDevice();
        type.reset();
    }

    /** The device opened, singing A3 (220 Hz) into this many inputs for this long. */
    void openSingingDevice (int inputChannels, double seconds)
    {
        song->inputChannels = inputChannels;
        song->sing (testsignals::sine (220.0, singerRate, (int) (singerRate * seconds), 0.4));
        EXPECT_EQ (singing::openSinger (manager, song, singerRate), juce::String());
    }

    /** The editor on the device manager, once the device is as the test wants it. */
    GlimmerodeAudioProcessorEditor& openOnDevice()
    {
        auto& shell = openEditor();
        shell.useStandaloneDeviceManager (&manager);
        GlimmerodeAudioProcessorEditorTestAccess::tick (shell);
        return shell;
    }

    /** The editor on a device whose input sings A3 into this many inputs for this long. */
    GlimmerodeAudioProcessorEditor& openSinging (int inputChannels, double seconds)
    {
        openSingingDevice (inputChannels, seconds);
        return openOnDevice();
    }

    /** Takes what the audio thread would play now; keeps the note messages in `sent`. */
    void drain()
    {
        auto& out = processor->getBlockMidiOut();
        out.clear();
        processor->drainTimedRing ({});
        for (const auto metadata : out)
            if (const auto m = metadata.getMessage(); m.isNoteOnOrOff())
                sent.push_back (m);
    }

    /** How many note-ons (or note-offs) of the note were drained. */
    int count (int note, bool on) const
    {
        return (int) std::count_if (sent.begin(), sent.end(), [note, on] (const auto& m) { return m.getNoteNumber() == note && m.isNoteOn() == on; });
    }

    std::unique_ptr<glimmerode::testing::StandaloneWrapper> type;
    std::shared_ptr<singing::Song> song = std::make_shared<singing::Song>();
    juce::AudioDeviceManager manager;
    /** The note messages drained so far, in the order the synth got them. */
    std::vector<juce::MidiMessage> sent;
};
} // namespace editortest
