// The voice settings window as the editor's microphone button opens it: one window at a time, a
// fresh panel on CAL after every reopening, the deferred close, the stand-alone rule and the
// panel's starting size.
#include "PanelTestSupport.h"

#include "editor/TransportButtons.h"
#include "support/StandaloneWrapper.h"

using namespace paneltest;
using glimmerode::testing::StandaloneWrapper;

namespace
{
juce::Point<float> centreOf (const juce::Component& c)
{
    return c.getLocalBounds().getCentre().toFloat();
}
} // namespace

class VoiceWindow : public PanelFixture {};

TEST_F (VoiceWindow, twoRightClicksOnTheMicrophoneOpenOneWindowWithItsSizeLimits)
{
    auto& shell = openEditor();
    auto& mic = child<MicButton>();

    click (mic, centreOf (mic), rightButton);
    auto* window = shell.getVoiceSettingsWindow();
    ASSERT_NE (window, nullptr);
    click (mic, centreOf (mic), rightButton);
    EXPECT_EQ (shell.getVoiceSettingsWindow(), window) << "the second click only brings it to the front";

    EXPECT_EQ (window->getName(), "Voice / Input Settings");
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_TRUE (window->isResizable());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    auto* limits = window->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 440);
    EXPECT_EQ (limits->getMaximumWidth(), 1000);
    EXPECT_EQ (limits->getMinimumHeight(), 520);
    EXPECT_EQ (limits->getMaximumHeight(), 1600);
    ASSERT_NE (window->getPanel(), nullptr);
    EXPECT_EQ (window->getContentComponent()->getWidth(), 480);
    EXPECT_FALSE (shell.previewMonitor) << "a right click changes no voice input";
}

TEST_F (VoiceWindow, closingDefersTheDeleteAndReopeningGivesAFreshPanelOnCal)
{
    auto& first = openPanel();
    first.setActiveTab (VoiceSettingsComponent::tabTune);
    first.freqButton.triggerClick();
    pumpMessages (5);
    ASSERT_TRUE (first.audioCardShowsSpectrum);

    juce::Component::SafePointer<VoiceSettingsComponent> old (&first);
    editor->getVoiceSettingsWindow()->closeButtonPressed();
    EXPECT_NE (editor->getVoiceSettingsWindow(), nullptr) << "never deleted inside its own callback";
    pumpMessages();
    EXPECT_EQ (editor->getVoiceSettingsWindow(), nullptr);
    EXPECT_EQ (old.getComponent(), nullptr);

    auto& panel = openPanel();
    EXPECT_EQ (panel.getActiveTab(), VoiceSettingsComponent::tabCal);
    for (int tab = 0; tab < VoiceSettingsComponent::numTabs; ++tab)
    {
        const auto& button = panel.tabButtons[(size_t) tab];
        EXPECT_EQ ((bool) button.getProperties()["vsTab"], true);
        EXPECT_EQ ((bool) button.getProperties()["vsTabOn"], tab == 0) << tab;
        EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId), juce::Colour (tab == 0 ? 0xffffffffu : 0xff8b97a8u)) << tab;
    }
    EXPECT_TRUE (panel.waveButton.getToggleState());
    EXPECT_FALSE (panel.freqButton.getToggleState());
    EXPECT_TRUE (panel.rollButton.getToggleState());
    EXPECT_FALSE (panel.audioCardShowsSpectrum || panel.pitchCardShowsWheel);
}

TEST_F (VoiceWindow, aCloseStillQueuedWhenTheEditorGoesDoesNothing)
{
    openPanel();
    auto& calibration = processor->getVoiceCalibration();
    calibration.mode.store (VoiceCalibration::kVoice);
    calibration.finished.store (true);

    editor->getVoiceSettingsWindow()->closeButtonPressed();
    editor.reset();
    pumpMessages();

    EXPECT_EQ (calibration.mode.load(), VoiceCalibration::kIdle) << "a capture running when the panel goes is cancelled";
    EXPECT_FALSE (calibration.finished.load());
}

TEST_F (VoiceWindow, aLeftClickSwitchesVoiceInputAndOpensTheWindowOnlyInThePlugin)
{
    for (const bool standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "stand-alone" : "plug-in");
        editor.reset();
        processor.reset();
        std::unique_ptr<StandaloneWrapper> wrapper;
        if (standalone)
            wrapper = std::make_unique<StandaloneWrapper>();
        processor = std::make_unique<GlimmerodeAudioProcessor>();

        auto& shell = openEditor();
        auto& mic = child<MicButton>();
        click (mic, centreOf (mic));
        EXPECT_TRUE (shell.previewMonitor);
        EXPECT_TRUE (mic.voiceInputOn);
        EXPECT_TRUE (processor->getRecorder().isAnalysisRunning());
        EXPECT_EQ (shell.getVoiceSettingsWindow() != nullptr, ! standalone);

        if (auto* window = shell.getVoiceSettingsWindow())
        {
            auto& panel = *window->getPanel();
            EXPECT_TRUE (panel.busBox.isVisible()) << "the plug-in listens to a voice bus";
            EXPECT_EQ (panel.busBox.getWidth(), 96);
            EXPECT_FALSE (panel.inputDeviceButton.isVisible());
        }
        else
        {
            shell.showVoiceSettingsDialog();
            auto& panel = *shell.getVoiceSettingsWindow()->getPanel();
            EXPECT_FALSE (panel.busBox.isVisible());
            EXPECT_TRUE (panel.inputDeviceButton.isVisible());
            EXPECT_EQ (panel.inputDeviceButton.getBounds(), panel.inputRowArea) << "the input-device button spans the row";
            panel.setActiveTab (VoiceSettingsComponent::tabInput);
            EXPECT_FALSE (panel.busBox.isVisible());
        }

        click (mic, centreOf (mic));
        EXPECT_FALSE (shell.previewMonitor);
        EXPECT_FALSE (processor->getRecorder().isAnalysisRunning());
        shell.closeVoiceSettingsWindow();
    }
}

TEST (VoicePanelSize, startsAt480By850TimesTheScaleWithinTheDisplay)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> userArea;
        juce::Point<int> expected;
    };
    const Case cases[] = {
        { 2.0f, { 0, 0, 1920, 1040 }, { 960, 960 } },
        { 1.0f, { 0, 0, 1920, 1040 }, { 480, 850 } },
        { 1.5f, { 0, 0, 1280, 720 }, { 720, 660 } },
        { 1.0f, {}, { 480, 850 } },
    };
    for (const auto& c : cases)
    {
        const auto size = VoiceSettingsComponent::initialSize (c.scale, c.userArea.isEmpty() ? nullptr : &c.userArea);
        EXPECT_EQ (size, c.expected) << c.scale << " " << c.userArea.toString();
    }
}
