// Voice settings panel: the 30 Hz timer. It keeps capture alive, drives the learn sweep and the
// key detection, keeps the controls that other code moves underneath them in step (the pitch
// range, the Learn caption, the voiceless option), shows the delay of the chain, resolves two routes
// on one destination, and applies the monitor mutes. The live displays' duties join it with those displays.
#include "voice/panel/VoiceSettingsComponent.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "voice/VoiceEngine.h"

#include <algorithm>

namespace
{
constexpr double kRangeFollowTolerance = 0.01;
constexpr float kTuningAudible = 0.001f;
constexpr int kMiddleCOctaveForKeys = 4;   // a bound key reads as on a keyboard: note 60 is C4
const juce::Colour kLearnLit (0xff166534), kLearnUnlit (0xff1a2235);

constexpr double kLongLegMs = 12.0;
const juce::Colour kDelayWarning (0xfff87171), kDelayQuiet (0xff64748b);

/** The Delay read-out: the software chain from the voice to the synth (on TRIG from a hit to its
    MIDI), each leg in ms. The onset frames and the voice queue are not reported by the engine yet:
    the onset counts the velocity look-ahead alone and the queue its floor of 0.5 ms. */
struct DelayFigures
{
    double audioIn = 0.0, fxRing = 0.0, analysis = 0.0, hop = 0.0, onset = 0.0, queue = 0.5;
};

juce::String delayText (const DelayFigures& d, bool trigTab, int identityFrames)
{
    juce::String text;
    if (trigTab)
    {
        const double identity = (identityFrames + 1) * d.hop;
        text = "Trigger delay  ~" + juce::String ((int) (d.fxRing + d.audioIn + d.analysis + identity + d.queue + d.audioIn))
               + " ms   (hover for the sources)";
    }
    else
    {
        text = "Delay  ~" + juce::String ((int) (d.fxRing + d.audioIn + d.analysis + d.onset + d.queue + d.audioIn)) + " ms";
    }
    if (d.audioIn > kLongLegMs)
        text << "   -  buffer " << (int) d.audioIn << " ms/leg, set 128-256";
    return text;
}

/** Routes on channel pressure all share one destination, whatever negative number they hold. */
int sharedDestination (int destination)
{
    return destination < 0 ? -1 : destination;
}
} // namespace

void VoiceSettingsComponent::timerCallback()
{
    auto& eng = engine();
    auto& gateKey = editor.getProcessor().getVoiceGateKey();

    ensureVoiceInputLive();

    if (sweepingRoute >= 0)
        stepRouteSweep();

    const bool noiseOn = eng.noiseRouteOn.load();
    if (voicelessStartsToggle.isEnabled() != noiseOn)
        voicelessStartsToggle.setEnabled (noiseOn);

    // Learn shows what the bind listens to; green while correction is gated on and audible.
    juce::String learnCaption = "Learn";
    if (gateKey.learning.load())
        learnCaption = "press a key...";
    else if (editor.tuneBindSource != 0)
        learnCaption = "-";
    else if (const int note = gateKey.note.load(); note >= 0)
        learnCaption = juce::MidiMessage::getMidiNoteName (note, true, true, kMiddleCOctaveForKeys);
    if (learnButton.getButtonText() != learnCaption)
        learnButton.setButtonText (learnCaption);
    const auto learnColour = eng.tuneGate.load() && eng.autoTuneAmount.load() > kTuningAudible ? kLearnLit : kLearnUnlit;
    if (learnButton.findColour (juce::TextButton::buttonColourId) != learnColour)
    {
        learnButton.setColour (juce::TextButton::buttonColourId, learnColour);
        learnButton.repaint();
    }

    // Calibration, a profile or a dropped file move the range underneath the knobs.
    for (auto [knob, value] : { std::pair<VoiceKnob*, float> { &lowKnob, eng.pitchRangeLow.load() },
                                std::pair<VoiceKnob*, float> { &highKnob, eng.pitchRangeHigh.load() } })
        if (! knob->isMouseButtonDown() && std::abs (knob->getValue() - value) > kRangeFollowTolerance)
            knob->setValue (value, juce::dontSendNotification);

    // Two switched-on routes on one destination would interleave into noise: the selected route
    // survives, otherwise the lowest-numbered one.
    for (int i = 0; i < kNumRoutes; ++i)
    {
        if (! eng.routeOnFlag (i).load())
            continue;
        const int destination = sharedDestination (voiceRouteCcNumber (editor, i));
        for (int j = i + 1; j < kNumRoutes; ++j)
        {
            if (! eng.routeOnFlag (j).load() || sharedDestination (voiceRouteCcNumber (editor, j)) != destination)
                continue;
            const int off = j == selectedRoute ? i : j;
            const int kept = off == i ? j : i;
            eng.routeOnFlag (off).store (false);
            routeSwitches[(size_t) off].setToggleState (false, juce::dontSendNotification);
            toast (routeDisplayName (off) + " turned off",
                   routeDisplayName (kept) + " already sends " + routeDestinationName (voiceRouteCcNumber (editor, kept))
                       + ". Two routes on one destination interleave into noise - pick a different CC for one of them.");
            if (activeTab == tabRoutes)
                refreshRouteDetail();
            repaint();
        }
    }

    {
        auto& processor = editor.getProcessor();
        const double r = std::max (processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 44100.0, 1.0);
        const int block = processor.getBlockSizeValue() < 1 ? 512 : processor.getBlockSizeValue();
        DelayFigures d;
        d.audioIn = block * 1000.0 / r;
        if (auto* devices = editor.findStandaloneDeviceManager())
            if (auto* device = devices->getCurrentAudioDevice())
                d.audioIn = device->getCurrentBufferSizeSamples() * 1000.0 / std::max (device->getCurrentSampleRate(), 1.0);
        d.fxRing = isPlugin() ? d.audioIn : 0.0;
        d.analysis = 512.0 * 1000.0 / r;
        d.hop = eng.framePeriodMs.load();
        d.onset = eng.velLookaheadMs.load();
        int identityFrames = 2;
        if (const auto* pad = getSelectedPad())
        {
            auto type = (TriggerPadType) pad->type;
            if (type == TriggerPadType::automatic)
                type = pad->detectType();
            identityFrames = eng.trigWait.load() < 2 ? 1 : (type == TriggerPadType::hiHat || type == TriggerPadType::click ? 1 : 2);
        }
        const auto text = delayText (d, activeTab == tabTrig, identityFrames);
        if (delayLabel.getText() != text)
            delayLabel.setText (text, juce::dontSendNotification);
        const auto colour = d.audioIn > kLongLegMs ? kDelayWarning : kDelayQuiet;
        if (delayLabel.findColour (juce::Label::textColourId) != colour)
            delayLabel.setColour (juce::Label::textColourId, colour);
    }

    if (activeTab == tabTune)
        clearTunePresetIfEdited();

    if (keyDetect.listening)
        tickKeyDetection();

    tickQuickCalibration();
    tickGuidedSetup();

    eng.teachArmed.store (takeCaptureArmed);
    if (! takeCaptureArmed)
        hasHeldBackTake = false;
    applyMonitorSwitches();
    tickTriggerFeedback();
    if (takeCaptureArmed)
        pollTeachCapture();
}
