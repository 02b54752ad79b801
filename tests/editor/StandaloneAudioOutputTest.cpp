// The stand-alone application without a working audio device: playback does not start (and does
// not claim to), a device that stops ends playback, and the status bar and the transport chip say
// why, with the audio settings one click away.
#include "EditorTestSupport.h"

#include "editor/StandaloneDeviceChoice.h"
#include "editor/TransportButtons.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "support/SingingAudioDevice.h"
#include "support/StandaloneWrapper.h"
#include "support/VirtualDisplay.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

using namespace editortest;
using Access = GlimmerodeAudioProcessorEditorTestAccess;
using StatusBar = GlimmerodeAudioProcessorEditor::StatusBar;

namespace
{
constexpr double kRate = 44100.0;
const juce::String kNoDeviceNotice = "No audio device  |  Click Play to choose one in Audio Settings";
const juce::String kStoppedNotice = "Audio device stopped  |  Click Play to restart it in Audio Settings";

/** A saved setup naming a device of the singing type (in and out) that this machine does not have. */
juce::XmlElement savedSetupNaming (const juce::String& device)
{
    juce::XmlElement saved ("DEVICESETUP");
    saved.setAttribute ("deviceType", singing::kTypeName);
    saved.setAttribute ("audioOutputDeviceName", device);
    saved.setAttribute ("audioInputDeviceName", device);
    return saved;
}
} // namespace

class StandaloneAudioOutput : public EditorFixture
{
protected:
    void SetUp() override
    {
        // The audio settings dialog is a window: the display is there before the framework first
        // looks for one.
        if (display().ok())
        {
            ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
        }
        wrapper = std::make_unique<glimmerode::testing::StandaloneWrapper>();
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        if (editor != nullptr)
        {
            closeAudioSettings();
            editor->useStandaloneDeviceManager (nullptr);
        }
        EditorFixture::TearDown();
        manager.closeAudioDevice();
        wrapper.reset();
    }

    static glimmerode::testing::ProcessDisplay& display()
    {
        static glimmerode::testing::ProcessDisplay server;
        return server;
    }

    /** An editor of the stand-alone app on the test's own device manager, ticked once. */
    GlimmerodeAudioProcessorEditor& openOn (juce::AudioDeviceManager& devices)
    {
        auto& shell = openEditor();
        shell.setSize (1400, 850);
        shell.useStandaloneDeviceManager (&devices);
        Access::tick (shell);
        return shell;
    }

    void closeAudioSettings()
    {
        if (auto* dialog = editor->getAudioSettingsDialog())
            delete dialog;
    }

    /** The test's singing device opened on the manager as an output only; its song. */
    std::shared_ptr<singing::Song> openOutputOnlySinger()
    {
        auto song = std::make_shared<singing::Song>();
        song->inputChannels = 0;
        EXPECT_EQ (singing::openSinger (manager, song, kRate), juce::String());
        return song;
    }

    bool playing() const { return processor->internalPlaying.load(); }

    /** Whether the open audio settings window shows the text in one of its labels. */
    bool audioSettingsSay (const juce::String& text) const
    {
        auto* dialog = editor->getAudioSettingsDialog();
        return dialog != nullptr && showsLabelSaying (*dialog, text);
    }

    /** Pixels of the no-audio red (the chip's colour) inside the play button, painted as part of
        the whole editor. */
    int redPixelsOnThePlayButton()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, false);
        }
        const auto area = child<PlayButton>().getBoundsInParent().getIntersection (image.getBounds());
        int red = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 200 && c.getGreen() < 110 && c.getBlue() < 110)
                    ++red;
        return red;
    }
    const juce::String& statusMessage() { return child<StatusBar>().message; }

    /** Paints the editor once, so that the header knows where its chip is. */
    void paintOnce()
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    std::unique_ptr<glimmerode::testing::StandaloneWrapper> wrapper;
    juce::AudioDeviceManager manager;   // never opened: no audio device
};

TEST_F (StandaloneAudioOutput, withoutADeviceEveryWayToStartPlaybackIsRefusedWithTheReasonAndTheAudioSettings)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;

    auto& shell = openOn (manager);
    auto& roll = *shell.getPianoRoll();

    const struct
    {
        const char* way;
        std::function<void()> start;
    } cases[] = {
        { "play button", [&] { click (child<PlayButton>(), { 14.0f, 14.0f }); } },
        { "space bar", [&] { shell.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)); } },
        { "the roll's play request", [&] { roll.onTogglePlayback (0.0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.way);
        roll.showToast ({}, {});
        c.start();
        EXPECT_FALSE (playing());
        EXPECT_EQ (roll.getToastTitle(), "Playback needs an audio device");
        EXPECT_EQ (roll.getToastMessage(), "Choose an output device in Audio Settings, then press Play again.");
        ASSERT_NE (shell.getAudioSettingsDialog(), nullptr);
        // The toast sits in the middle of the roll, where the settings window opens over it.
        EXPECT_TRUE (audioSettingsSay ("Playback needs an audio device")) << "the window says why it opened";
        EXPECT_TRUE (audioSettingsSay ("Choose an output device in Audio Settings, then press Play again."));
        Access::tick (shell);
        EXPECT_FALSE (child<PlayButton>().playing) << "the transport shows no playing state without a device";
        closeAudioSettings();
    }

    // Opened from the settings menu, the window has nothing to explain.
    shell.showAudioSettingsDialog();
    ASSERT_NE (shell.getAudioSettingsDialog(), nullptr);
    EXPECT_FALSE (audioSettingsSay ("Playback needs an audio device"));
}

// The chip needs room in the header; the mark on the play button does not, so the musician sees
// at every width that nothing can play.
TEST_F (StandaloneAudioOutput, theNoAudioSignStaysVisibleAtEveryWidthAndGoesWithARunningDevice)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;

    auto& shell = openOn (manager);

    for (const int width : { 600, 750, 900, 1100, 1400 })
    {
        SCOPED_TRACE (width);
        shell.setSize (width, 650);
        Access::tick (shell);
        EXPECT_GT (redPixelsOnThePlayButton(), 6);
    }

    const auto song = openOutputOnlySinger();
    ASSERT_FALSE (HasFailure());
    Access::tick (shell);

    for (const int width : { 600, 1400 })
    {
        SCOPED_TRACE (width);
        shell.setSize (width, 650);
        Access::tick (shell);
        EXPECT_EQ (redPixelsOnThePlayButton(), 0);
    }
}

TEST_F (StandaloneAudioOutput, withoutADeviceTheStatusBarAndTheChipSaySoAndTheChipOpensTheAudioSettings)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;

    auto& shell = openOn (manager);
    EXPECT_EQ (statusMessage(), kNoDeviceNotice);
    EXPECT_EQ (shell.getTransportChipText(), "NO AUDIO");
    EXPECT_EQ (child<PlayButton>().getTooltip(), "No audio device is playing - click to choose one in Audio Settings");

    paintOnce();
    const auto chip = shell.getTransportChipBounds();
    ASSERT_FALSE (chip.isEmpty()) << "a 1400 px wide header has room for the chip";
    EXPECT_EQ (shell.getAudioSettingsDialog(), nullptr);
    static_cast<juce::Component&> (shell).mouseDown (mouseAt (shell, chip.getCentre()));
    EXPECT_NE (shell.getAudioSettingsDialog(), nullptr);
    EXPECT_TRUE (audioSettingsSay ("Playback needs an audio device"));
}

TEST_F (StandaloneAudioOutput, aDeviceThatStopsWhilePlayingEndsPlaybackAndTheNoticeFollowsTheDevice)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;

    const auto song = openOutputOnlySinger();
    ASSERT_FALSE (HasFailure());
    auto& shell = openOn (manager);
    auto& roll = *shell.getPianoRoll();
    EXPECT_NE (statusMessage(), kNoDeviceNotice);

    click (child<PlayButton>(), { 14.0f, 14.0f });
    ASSERT_TRUE (playing()) << "a running device lets playback start";
    EXPECT_EQ (shell.getAudioSettingsDialog(), nullptr);
    Access::tick (shell);
    EXPECT_EQ (shell.getTransportChipText(), "PLAYING");

    manager.getCurrentAudioDevice()->stop();
    processor->stopRequested = false;
    Access::tick (shell);
    EXPECT_FALSE (playing());
    EXPECT_TRUE (processor->stopRequested.load()) << "the audio thread lets go of its voices when it runs again";
    EXPECT_EQ (roll.getToastTitle(), "Playback stopped - the audio device stopped");
    EXPECT_EQ (shell.getTransportChipText(), "NO AUDIO");
    EXPECT_EQ (statusMessage(), kStoppedNotice);

    click (child<PlayButton>(), { 14.0f, 14.0f });
    EXPECT_FALSE (playing());
    EXPECT_EQ (roll.getToastTitle(), "The audio device is not running");
    closeAudioSettings();

    // Back to work: the notice goes and the chip tells the transport again.
    manager.closeAudioDevice();
    manager.restartLastAudioDevice();
    ASSERT_TRUE (manager.getCurrentAudioDevice()->isPlaying());
    Access::tick (shell);
    EXPECT_EQ (shell.getTransportChipText(), "IDLE");
    EXPECT_NE (statusMessage(), kStoppedNotice);
    EXPECT_EQ (child<PlayButton>().getTooltip(), "Play / Pause");
}

// The framework's ALSA device keeps an underrun that its audio thread met while waiting for the
// device as its error for good, and says from then on that it is not playing, while it plays on.
// On a busy machine that happens now and then as the app starts. The real device cannot be made to
// do it on demand (the underrun has to land inside that one wait), so the test device does what it
// does; the processor is played by the device through the player, as in the app.
TEST_F (StandaloneAudioOutput, aDeviceThatKeepsARecoveredUnderrunAsItsErrorPlaysOnWhileItsBlocksCome)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;

    const auto song = openOutputOnlySinger();
    ASSERT_FALSE (HasFailure());
    juce::AudioProcessorPlayer player;
    player.setProcessor (processor.get());
    manager.addAudioCallback (&player);
    const std::unique_ptr<void, std::function<void (void*)>> unplayed (&player, [this] (void* p)
    {
        manager.removeAudioCallback (static_cast<juce::AudioProcessorPlayer*> (p));
    });
    auto& shell = openOn (manager);
    auto& roll = *shell.getPianoRoll();

    const auto blocksCome = [this]
    {
        const auto before = processor->lastBlockTimeMs.load();
        for (int look = 0; look < 500; ++look)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
            if (processor->lastBlockTimeMs.load() != before)
                return true;
        }
        return false;
    };
    const auto tickAWhile = [&shell, &blocksCome]
    {
        for (int round = 0; round < 10; ++round)
        {
            ASSERT_TRUE (blocksCome()) << "the device plays the processor";
            Access::tick (shell);
        }
    };

    click (child<PlayButton>(), { 14.0f, 14.0f });
    ASSERT_TRUE (playing());
    song->underrunKept = true;
    ASSERT_FALSE (manager.getCurrentAudioDevice()->isPlaying());
    tickAWhile();
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_TRUE (playing()) << "playback goes on";
    EXPECT_EQ (shell.getTransportChipText(), "PLAYING");
    EXPECT_NE (statusMessage(), kStoppedNotice);
    EXPECT_NE (roll.getToastTitle(), "Playback stopped - the audio device stopped");

    // Stopped and started again: nothing refuses it.
    click (child<PlayButton>(), { 14.0f, 14.0f });
    EXPECT_FALSE (playing());
    tickAWhile();
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_EQ (shell.getTransportChipText(), "IDLE");
    click (child<PlayButton>(), { 14.0f, 14.0f });
    EXPECT_TRUE (playing());
    EXPECT_EQ (shell.getAudioSettingsDialog(), nullptr);
    EXPECT_EQ (child<PlayButton>().getTooltip(), "Play / Pause");

    // Once its blocks stop coming the device has stopped, as any other.
    song->gone = true;
    for (int look = 0; look < 400 && shell.getTransportChipText() != "NO AUDIO"; ++look)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (25));
        Access::tick (shell);
    }
    EXPECT_EQ (shell.getTransportChipText(), "NO AUDIO");
    EXPECT_FALSE (playing());
    EXPECT_EQ (roll.getToastTitle(), "Playback stopped - the audio device stopped");
    EXPECT_EQ (statusMessage(), kStoppedNotice);
}

// A device that stops playing the processor has stopped, whatever it says of itself: one whose
// error stays from a recovered underrun that the musician stops in the Audio Settings (no output or
// input channel left on) counts as stopped from the next look on; one whose blocks stop coming
// while it still says it plays (the framework's ALSA device when the sound server behind it goes
// away) counts as stopped once its blocks have stayed away as long as a device may wait. Playback
// ends, the chip and the status bar say so and Play is refused.
TEST_F (StandaloneAudioOutput, aDeviceThatStopsPlayingTheProcessorIsStoppedWhateverItSaysOfItself)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;

    auto song = std::make_shared<singing::Song>();
    song->inputChannels = 0;
    for (const bool stoppedInTheSettings : { true, false })
    {
        SCOPED_TRACE (stoppedInTheSettings ? "kept underrun, stopped in the Audio Settings" : "gone, still saying it plays");
        song->underrunKept = false;
        song->gone = false;
        ASSERT_EQ (singing::openSinger (manager, song, kRate), juce::String());
        juce::AudioProcessorPlayer player;
        player.setProcessor (processor.get());
        manager.addAudioCallback (&player);
        const std::unique_ptr<juce::AudioProcessorPlayer, std::function<void (juce::AudioProcessorPlayer*)>> unplayed (
            &player, [this] (juce::AudioProcessorPlayer* p) { manager.removeAudioCallback (p); });
        auto& shell = openOn (manager);
        processor->lastBlockTimeMs = 0;
        for (int look = 0; look < 500 && processor->lastBlockTimeMs.load() == 0; ++look)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        ASSERT_NE (processor->lastBlockTimeMs.load(), 0) << "the device plays the processor";

        click (child<PlayButton>(), { 14.0f, 14.0f });
        ASSERT_TRUE (playing());
        if (stoppedInTheSettings)
        {
            song->underrunKept = true;
            Access::tick (shell);
            ASSERT_TRUE (playing());
            auto setup = manager.getAudioDeviceSetup();
            setup.outputChannels.clear();
            setup.inputChannels.clear();
            setup.useDefaultOutputChannels = setup.useDefaultInputChannels = false;
            ASSERT_EQ (manager.setAudioDeviceSetup (setup, true), juce::String());
            ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
            Access::tick (shell);
        }
        else
        {
            song->gone = true;
            for (int look = 0; look < 400 && shell.getTransportChipText() != "NO AUDIO"; ++look)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (25));
                Access::tick (shell);
            }
        }
        EXPECT_FALSE (playing()) << "playback goes on without a device that plays";
        EXPECT_EQ (shell.getTransportChipText(), "NO AUDIO");
        EXPECT_EQ (statusMessage(), kStoppedNotice);
        click (child<PlayButton>(), { 14.0f, 14.0f });
        EXPECT_FALSE (playing()) << "Play starts on a stopped device";
        closeAudioSettings();
        manager.closeAudioDevice();
    }
}

// The first-run switch-on of the MIDI inputs is asked once: a first start that finds no port to
// open has answered it too, so a controller plugged in later is left to the MIDI Settings.
TEST_F (StandaloneAudioOutput, theFirstTickOfAFreshAppAnswersTheMidiInputQuestionEvenWithNoPortToOpen)
{
    auto& settings = UserSettings::instance();
    settings.midiInputsChosen = false;
    ASSERT_TRUE (processor->getMidiInputIds().isEmpty());

    openOn (manager);
    const auto available = juce::MidiInput::getAvailableDevices();
    EXPECT_TRUE (settings.midiInputsChosen) << available.size() << " port(s) on this machine";
}

// A start without a device leaves a setup that names none; the next start opens the default
// output again instead of staying silent, and does not record it as the musician's choice.
TEST (StandaloneDeviceChoice, aSavedSetupNamingNoOutputOpensTheDefaultOutputWithoutRecordingItAsAChoice)
{
    auto song = std::make_shared<singing::Song>();
    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType (std::make_unique<singing::SingingDeviceType> (song));
    juce::XmlElement saved ("DEVICESETUP");
    saved.setAttribute ("deviceType", singing::kTypeName);
    saved.setAttribute ("audioOutputDeviceName", "");
    saved.setAttribute ("audioInputDeviceName", "");
    EXPECT_EQ (devices.initialise (0, 2, &saved, true), juce::String());
    ASSERT_EQ (devices.getCurrentAudioDevice(), nullptr) << "the framework opens nothing for a setup that names nothing";

    EXPECT_TRUE (StandaloneDeviceChoice::openDefaultOutputWhenNoneNamed (devices));
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getName(), singing::kDeviceName);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
    EXPECT_EQ (devices.createStateXml()->getStringAttribute ("audioOutputDeviceName"), "") << "not recorded as a choice";

    EXPECT_FALSE (StandaloneDeviceChoice::openDefaultOutputWhenNoneNamed (devices)) << "a running output is left alone";
    EXPECT_EQ (devices.getCurrentAudioDevice(), device);
    devices.closeAudioDevice();
}

// What a run keeps for the next start is the device the musician last set: "no device" too, and a
// new buffer size for the device standing in for a missing one. What the framework records by
// itself while the device stays as it was (a MIDI port switched after a start without a device)
// never replaces it.
TEST (StandaloneDeviceChoice, theDeviceTheMusicianLastSetIsKeptNoDeviceAndANewBufferSizeIncluded)
{
    using Setup = juce::AudioDeviceManager::AudioDeviceSetup;
    struct Case
    {
        const char* what;
        bool deviceAtStart;
        std::function<void (juce::AudioDeviceManager&)> act;
        juce::String output;
        int buffer;
        bool opensAtNextStart;
    };
    const auto choose = [] (juce::AudioDeviceManager& devices, const std::function<void (Setup&)>& change)
    {
        auto setup = devices.getAudioDeviceSetup();
        change (setup);
        ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    };
    const Case cases[] = {
        { "no device chosen in Audio Settings", true,
          [&] (juce::AudioDeviceManager& d) { choose (d, [] (Setup& s) { s.outputDeviceName = s.inputDeviceName = {}; }); }, "", 0, false },
        { "the stand-in's buffer size changed", true, [&] (juce::AudioDeviceManager& d) { choose (d, [] (Setup& s) { s.bufferSize = 128; }); },
          singing::kDeviceName, 128, true },
        { "a MIDI port switched on while the stand-in runs", true, [] (juce::AudioDeviceManager& d) { d.setMidiInputDeviceEnabled ("Keys", true); },
          "Old Interface", 512, true },
        { "a MIDI port switched on after a start without a device", false,
          [] (juce::AudioDeviceManager& d) { d.setMidiInputDeviceEnabled ("Keys", true); }, "Old Interface", 512, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto song = std::make_shared<singing::Song>();
        juce::PropertySet settings;
        auto saved = savedSetupNaming ("Old Interface");
        saved.setAttribute ("audioDeviceBufferSize", 512);
        settings.setValue ("audioSetup", &saved);
        {
            juce::AudioDeviceManager devices;
            devices.addAudioDeviceType (std::make_unique<singing::SingingDeviceType> (song));
            devices.initialise (0, 2, settings.getXmlValue ("audioSetup").get(), c.deviceAtStart);
            ASSERT_EQ (devices.getCurrentAudioDevice() != nullptr, c.deviceAtStart);
            auto session = StandaloneDeviceChoice::sessionAtStart (settings.getXmlValue ("audioSetup").get(), devices);
            StandaloneDeviceChoice::save (settings, devices, session);
            c.act (devices);
            ASSERT_FALSE (::testing::Test::HasFatalFailure());
            StandaloneDeviceChoice::save (settings, devices, session);
            devices.setMidiInputDeviceEnabled ("Keys", false);
            StandaloneDeviceChoice::save (settings, devices, session);
            devices.closeAudioDevice();
        }
        const auto kept = settings.getXmlValue ("audioSetup");
        ASSERT_NE (kept, nullptr);
        EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), c.output);
        if (c.buffer > 0)
        {
            EXPECT_EQ (kept->getIntAttribute ("audioDeviceBufferSize"), c.buffer);
        }

        // The next start, as the app makes it.
        juce::AudioDeviceManager next;
        next.addAudioDeviceType (std::make_unique<singing::SingingDeviceType> (song));
        next.initialise (0, 2, kept.get(), true);
        StandaloneDeviceChoice::openDefaultOutputWhenNoneNamed (next, kept.get());
        EXPECT_EQ (next.getCurrentAudioDevice() != nullptr, c.opensAtNextStart);
        next.closeAudioDevice();
    }
}

// From one start to the next as a musician goes: no device chosen, the app restarted (nothing
// opens, and the start's own saves keep the choice), the device chosen again, restarted (it opens).
TEST (StandaloneDeviceChoice, noDeviceThenTheDeviceAgainEachHoldsAcrossARestart)
{
    using Setup = juce::AudioDeviceManager::AudioDeviceSetup;
    struct Start
    {
        const char* what;
        std::function<void (Setup&)> choose;
        bool opensAtNextStart;
        juce::String keptOutput;
    };
    const Start starts[] = {
        { "no device chosen", [] (Setup& s) { s.outputDeviceName = s.inputDeviceName = {}; }, false, "" },
        { "nothing chosen in a start with no device", nullptr, false, "" },
        { "the device chosen again", [] (Setup& s) { s.outputDeviceName = s.inputDeviceName = singing::kDeviceName; }, true, singing::kDeviceName },
        { "nothing chosen in a start with the device", nullptr, true, singing::kDeviceName },
    };
    auto song = std::make_shared<singing::Song>();
    juce::PropertySet settings;
    auto saved = savedSetupNaming (singing::kDeviceName);
    settings.setValue ("audioSetup", &saved);
    for (const auto& start : starts)
    {
        SCOPED_TRACE (start.what);
        {
            // One run of the app: the start, a MIDI port switched, perhaps a choice, a MIDI port switched.
            juce::AudioDeviceManager devices;
            devices.addAudioDeviceType (std::make_unique<singing::SingingDeviceType> (song));
            const auto atStart = settings.getXmlValue ("audioSetup");
            devices.initialise (0, 2, atStart.get(), true);
            StandaloneDeviceChoice::openDefaultOutputWhenNoneNamed (devices, atStart.get());
            auto session = StandaloneDeviceChoice::sessionAtStart (atStart.get(), devices);
            StandaloneDeviceChoice::save (settings, devices, session);
            devices.setMidiInputDeviceEnabled ("Keys", true);
            StandaloneDeviceChoice::save (settings, devices, session);
            if (start.choose)
            {
                auto setup = devices.getAudioDeviceSetup();
                start.choose (setup);
                ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
                StandaloneDeviceChoice::save (settings, devices, session);
            }
            devices.setMidiInputDeviceEnabled ("Keys", false);
            StandaloneDeviceChoice::save (settings, devices, session);
            devices.closeAudioDevice();
        }
        const auto kept = settings.getXmlValue ("audioSetup");
        ASSERT_NE (kept, nullptr);
        EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), start.keptOutput);

        juce::AudioDeviceManager next;
        next.addAudioDeviceType (std::make_unique<singing::SingingDeviceType> (song));
        next.initialise (0, 2, kept.get(), true);
        StandaloneDeviceChoice::openDefaultOutputWhenNoneNamed (next, kept.get());
        EXPECT_EQ (next.getCurrentAudioDevice() != nullptr, start.opensAtNextStart);
        next.closeAudioDevice();
    }
}

// A start whose saved device is missing plays through the default device the framework falls back
// to, and what it saves for the next start still names the missing device: each save, and the
// default-output step of the start, leave that name alone.
TEST (StandaloneDeviceChoice, aSavedDeviceMissingAtStartKeepsItsNameThroughTheSessionsSaves)
{
    auto song = std::make_shared<singing::Song>();
    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType (std::make_unique<singing::SingingDeviceType> (song));
    juce::PropertySet settings;
    auto saved = savedSetupNaming ("USB Interface");
    saved.setAttribute ("audioDeviceRate", 48000.0);
    settings.setValue ("audioSetup", &saved);

    devices.initialise (0, 2, settings.getXmlValue ("audioSetup").get(), true);
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr) << "the framework falls back to the default device";
    EXPECT_EQ (device->getName(), singing::kDeviceName);

    EXPECT_FALSE (StandaloneDeviceChoice::openDefaultOutputWhenNoneNamed (devices));
    auto session = StandaloneDeviceChoice::sessionAtStart (settings.getXmlValue ("audioSetup").get(), devices);
    StandaloneDeviceChoice::save (settings, devices, session);
    auto kept = settings.getXmlValue ("audioSetup");
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), "USB Interface");
    EXPECT_EQ (kept->getStringAttribute ("audioInputDeviceName"), "USB Interface");

    // A MIDI port switched on records the framework's setup again, with the device that runs.
    devices.setMidiInputDeviceEnabled ("Keys", true);
    StandaloneDeviceChoice::save (settings, devices, session);
    kept = settings.getXmlValue ("audioSetup");
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), "USB Interface") << "after a MIDI port was switched on";

    // The fallback device goes away too: nothing runs, and the name still stands.
    devices.closeAudioDevice();
    StandaloneDeviceChoice::save (settings, devices, session);
    kept = settings.getXmlValue ("audioSetup");
    ASSERT_NE (kept, nullptr);
    EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), "USB Interface");

    // The musician picks the device that is there, with its input: that is a choice, and it is
    // saved, also when a MIDI port is switched afterwards.
    auto setup = devices.getAudioDeviceSetup();
    setup.outputDeviceName = singing::kDeviceName;
    setup.inputDeviceName = singing::kDeviceName;
    ASSERT_EQ (devices.setAudioDeviceSetup (setup, true), juce::String());
    for (const bool midiSwitched : { false, true })
    {
        if (midiSwitched)
            devices.setMidiInputDeviceEnabled ("Keys", false);
        StandaloneDeviceChoice::save (settings, devices, session);
        kept = settings.getXmlValue ("audioSetup");
        ASSERT_NE (kept, nullptr);
        EXPECT_EQ (kept->getStringAttribute ("audioOutputDeviceName"), singing::kDeviceName) << midiSwitched;
        EXPECT_EQ (kept->getStringAttribute ("audioInputDeviceName"), singing::kDeviceName) << midiSwitched;
    }
    devices.closeAudioDevice();
}
