// Speed of the voice settings panel: one paint of the whole panel per tab at UI scale 1.0 and 2.5
// (the panel repaints parts of itself 30 times a second), and one tick of its 30 Hz timer with a
// learn sweep, a calibration watch, key detection and take capture all running; the FREQ card alone.
#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "voice/VoiceCalibration.h"
#include "voice/VoiceEngine.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include "RollBenchSupport.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
struct OpenPanel
{
    explicit OpenPanel (int uiScalePercent)
    {
        RollBenchSupport::initialiseJuceOnce();
        UserSettings::instance().uiScale = uiScalePercent;
        editor.reset (dynamic_cast<GlimmerodeAudioProcessorEditor*> (processor.createEditor()));
        editor->setSize (1400, 850);
        panel = std::make_unique<VoiceSettingsComponent> (*editor);
        const float scale = (float) uiScalePercent / 100.0f;
        panel->setSize (juce::roundToInt (VoiceSettingsComponent::kBaseWidth * scale), juce::roundToInt (VoiceSettingsComponent::kBaseHeight * scale));
        panel->stopTimer();
    }

    ~OpenPanel()
    {
        panel.reset();
        editor.reset();
        UserSettings::instance().uiScale = 100;
    }

    GlimmerodeAudioProcessor processor;
    std::unique_ptr<GlimmerodeAudioProcessorEditor> editor;
    std::unique_ptr<VoiceSettingsComponent> panel;
};

/** range(0): tab, range(1): UI scale in percent. */
void paintWholePanel (benchmark::State& state)
{
    OpenPanel open ((int) state.range (1));
    auto& panel = *open.panel;
    panel.triggersActiveToggle.setToggleState (true, juce::dontSendNotification);
    open.editor->routeSlots = { 0, 1, 2, 5, 8 };
    panel.setActiveTab ((int) state.range (0));
    panel.resized();

    juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
    }
}

/** The FREQ card alone (a 1024-sample window, its transform, 40 bands, both filters' curve and
    handles) at the card's size; range(0): UI scale in percent. */
void paintFreqCard (benchmark::State& state)
{
    OpenPanel open ((int) state.range (0));
    auto& panel = *open.panel;
    auto& rec = open.processor.getRecorder();
    rec.hpfHz = 120.0f;
    rec.lpfHz = 3000.0f;
    panel.freqButton.triggerClick();
    panel.resized();
    const auto area = panel.audioContent.reduced (2);
    juce::Image image (juce::Image::ARGB, juce::jmax (1, panel.getWidth()), juce::jmax (1, panel.getHeight()), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        panel.paintSpectrum (g, area.toFloat());
    }
}

void timerTickWithEverythingRunning (benchmark::State& state)
{
    OpenPanel open (100);
    auto& panel = *open.panel;
    panel.setActiveTab (VoiceSettingsComponent::tabTrig);
    panel.triggersActiveToggle.setToggleState (true, juce::dontSendNotification);
    panel.sweepingRoute = 0;
    open.processor.getVoiceCalibration().mode.store (VoiceCalibration::kVoice);
    panel.keyDetect.listening = true;
    panel.takeCaptureArmed = true;
    auto& engine = open.processor.getVoiceEngine();
    engine.heldNote = 64;
    engine.rawPitch = 64.2f;

    for (auto _ : state)
        panel.timerCallback();
    open.processor.getVoiceCalibration().mode.store (VoiceCalibration::kIdle);
}
} // namespace

BENCHMARK (paintWholePanel)
    ->ArgsProduct ({ benchmark::CreateDenseRange (VoiceSettingsComponent::tabCal, VoiceSettingsComponent::tabOut, 1), { 100, 250 } })
    ->ArgNames ({ "tab", "scale%" })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (paintFreqCard)->Arg (100)->Arg (250)->ArgName ("scale%")->Unit (benchmark::kMicrosecond);
BENCHMARK (timerTickWithEverythingRunning)->Unit (benchmark::kMicrosecond);
