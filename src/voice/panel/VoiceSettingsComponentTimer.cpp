// Voice settings panel: the 30 Hz timer. It keeps capture alive, drives the learn sweep and the
// key detection, keeps the controls that other code moves underneath them in step (the pitch
// range, the Learn caption, the voiceless option), shows the delay of the chain, resolves two routes
// on one destination, and applies the monitor mutes. The live displays' duties join it with those displays.
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoicePanelWatches.h"

#include "editor/GlimmerodeAudioProcessorEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "voice/VoiceEngine.h"
#include "voice/InputRecorder.h"
#include "processor/VoiceBus.h"
#include "tuning/PitchText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
/** Byte offset of the bus writer's published sample rate (a float64) in the voice bus header. */
constexpr std::size_t kWriterRateOffset = 16;

constexpr double kRangeFollowTolerance = 0.01;
constexpr float kTuningAudible = 0.001f;
const juce::Colour kLearnLit (0xff166534), kLearnUnlit (0xff1a2235);

constexpr double kLongLegMs = 12.0, kLongTooltipPeriodMs = 3000.0, kRateMeasurePeriodMs = 400.0;
constexpr int kBusStillTicks = 3;
constexpr double kForeignSilentMs = 2000.0;
constexpr int kHeldPeakTicks = 45, kClipTicks = 60, kClipHintTicks = 90;
constexpr float kHeldPeakFall = 0.96f, kClipLevel = 0.999f;
const juce::Colour kDelayWarning (0xfff87171), kDelayQuiet (0xff64748b);

/** The Delay read-out: the software chain from the voice to the synth (on TRIG from a hit to its
    MIDI), each leg in ms. */
struct DelayFigures
{
    double audioIn = 0.0, fxRing = 0.0, analysis = 0.0, shortWindow = 0.0, hop = 0.0, onset = 0.0, queue = 0.5;
    int onsetFrames = 0;
    bool plugin = true;
    int identityFrames = 2;
    juce::String padTypeName = "pad";

    double identity() const { return (identityFrames + 1) * hop; }
    int total() const { return juce::roundToInt (fxRing + audioIn + analysis + onset + queue + audioIn); }
    int triggerTotal() const { return juce::roundToInt (fxRing + audioIn + shortWindow + identity() + queue + audioIn); }
};

juce::String f1 (double value) { return juce::String (value, 1); }
juce::String ms1 (double value) { return VoiceSettingsComponent::formatMilliseconds (value); }

juce::String delayText (const DelayFigures& d, bool trigTab)
{
    juce::String text = trigTab ? "Trigger delay  ~" + juce::String (d.triggerTotal()) + " ms   (hover for the sources)"
                                : "Delay  ~" + juce::String (d.total()) + " ms";
    if (d.audioIn > kLongLegMs)
        text << "   -  buffer " << juce::roundToInt (d.audioIn) << " ms/leg, set 128-256";
    return text;
}

juce::String delayTip (bool plugin)
{
    return plugin ? "TIP: your INTERFACE's driver latency is on top of this - no plugin can see it. Read it in the DAW's audio "
                    "settings, or measure the whole chain with a loopback recording."
                  : "TIP: standalone talks to the interface directly, so this is the whole software chain.";
}

/** The Delay label's tooltip on TRIG: where the time from a hit to its MIDI and sample goes. */
juce::String triggerDelayTooltip (const DelayFigures& d)
{
    juce::String t;
    t << "~" << d.triggerTotal() << " ms from the hit reaching Glimmerode to its MIDI and sample leaving."
      << "\n\nAudio in: " << f1 (d.audioIn) << " ms\n";
    if (d.plugin)
        t << "FX ring: " << f1 (d.fxRing) << " ms   (mic track -> instrument)\n";
    t << "Analysis: " << f1 (d.shortWindow) << " ms   (short window)\nIdentity: " << f1 (d.identity()) << " ms   (this "
      << d.padTypeName << ", " << (d.identityFrames + 1) << " frames - TYPE + SPEED)\nQueue: " << f1 (d.queue)
      << " ms\nAudio out: " << f1 (d.audioIn) << " ms\n\n" << delayTip (d.plugin);
    return t;
}

/** The Delay label's tooltip elsewhere: every leg from the voice to the synth receiving MIDI. */
juce::String voiceDelayTooltip (const DelayFigures& d, const juce::String& rateWarning)
{
    juce::String t;
    t << "~" << d.total() << " ms from your voice to the synth receiving MIDI." << "\n\nAudio in: " << ms1 (d.audioIn) << "\n";
    if (d.plugin)
        t << "FX ring: " << ms1 (d.fxRing) << "\n";
    t << "Analysis: " << ms1 (d.analysis) << "\nOnset: " << ms1 (d.onset) << "   (" << d.onsetFrames << " frames of " << f1 (d.hop)
      << " ms)\nQueue: " << ms1 (d.queue) << "\nAudio out: " << ms1 (d.audioIn)
      << "\n\nONSET - the one line you are buying rather than paying. It is how long the tracker watches before it commits, "
         "set by Note Entry on TRACKING and by Breath in Instant. It is what buys the right note instead of the pitch you were "
         "sliding through.\n\nTIP: a floor, not a worst case - that is a clean onset. A note still sliding commits later, and "
         "the synth's own attack sits on top of all of it."
      << rateWarning;
    return t;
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

    // The quick calibration: a stalled input is warned about, a finished one becomes the profile.
    tickQuickCalibration();

    // With Auto-Gain on the GAIN knob shows the gain the recorder applies now.
    if (recorder().autoGain.load())
        gainKnob.setValue (recorder().autoGainDb.load(), juce::dontSendNotification);

    const bool noiseOn = eng.noiseRouteOn.load();
    if (voicelessStartsToggle.isEnabled() != noiseOn)
        voicelessStartsToggle.setEnabled (noiseOn);

    // The stream rate first: the long delay tooltip carries its warning.
    tickStreamRate();
    {
        auto& processor = editor.getProcessor();
        const double r = std::max (processor.getSampleRate() > 0.0 ? processor.getSampleRate() : 44100.0, 1.0);
        const int block = processor.getBlockSizeValue() < 1 ? 512 : processor.getBlockSizeValue();
        DelayFigures d;
        d.audioIn = block * 1000.0 / r;
        double rate = r;
        if (auto* devices = editor.findStandaloneDeviceManager())
            if (auto* device = devices->getCurrentAudioDevice())
            {
                rate = std::max (device->getCurrentSampleRate(), 1.0);
                d.audioIn = device->getCurrentBufferSizeSamples() * 1000.0 / rate;
            }
        d.plugin = isPlugin();
        d.fxRing = d.plugin ? d.audioIn : 0.0;
        d.analysis = 512.0 * 1000.0 / rate;
        d.shortWindow = eng.triggerShortWindow.load() ? 256.0 * 1000.0 / rate : d.analysis;
        d.hop = eng.framePeriodMs.load();
        d.onsetFrames = eng.onsetFrameCount();
        d.onset = std::max ((double) eng.velLookaheadMs.load(), d.onsetFrames * d.hop);
        d.queue = std::max ((double) processor.getMidiQueueLatencyMs(), 0.5);
        if (const auto* pad = getSelectedPad())
        {
            const auto type = effectivePadType (*pad);
            d.identityFrames = eng.trigWait.load() < 2 ? 1 : (type == TriggerPadType::hiHat || type == TriggerPadType::click ? 1 : 2);
            d.padTypeName = triggerPadTypeName ((int) type);
        }
        const bool trigTab = activeTab == tabTrig;
        const auto text = delayText (d, trigTab);
        if (delayLabel.getText() != text)
            delayLabel.setText (text, juce::dontSendNotification);
        // The trigger sources are renewed every tick, the long voice tooltip every 3 s.
        const double now = juce::Time::getMillisecondCounterHiRes();
        const bool renewLong = now - watches->delayTooltipBuiltMs > kLongTooltipPeriodMs;
        if (renewLong)
            watches->delayTooltipBuiltMs = now;
        if (trigTab || renewLong)
        {
            const auto tooltip = trigTab ? triggerDelayTooltip (d) : voiceDelayTooltip (d, watches->rateWarning);
            if (delayLabel.getTooltip() != tooltip)
                delayLabel.setTooltip (tooltip);
        }
        const auto colour = d.audioIn > kLongLegMs ? kDelayWarning : kDelayQuiet;
        if (delayLabel.findColour (juce::Label::textColourId) != colour)
            delayLabel.setColour (juce::Label::textColourId, colour);
    }

    tickFileInput();
    tickInputCaption();
    tickRoundTripTest();
    tickHitTripTest();

    // Learn shows what the bind listens to; green while correction is gated on and audible.
    juce::String learnCaption = "Learn";
    if (gateKey.tuneBindLearn.load())
        learnCaption = "press a key...";
    else if (editor.tuneBindSource != 0)
        learnCaption = "-";
    else if (const int note = gateKey.tuneBindNote.load(); note >= 0)
        learnCaption = noteNameForPitch (note);
    if (learnButton.getButtonText() != learnCaption)
        learnButton.setButtonText (learnCaption);
    learnLit = eng.tuneGate.load() && eng.autoTuneAmount.load() > kTuningAudible;
    const auto learnColour = learnLit ? kLearnLit : kLearnUnlit;
    if (learnButton.findColour (juce::TextButton::buttonColourId) != learnColour)
    {
        learnButton.setColour (juce::TextButton::buttonColourId, learnColour);
        learnButton.repaint();
    }

    tickVoiceBusStatus();
    tickHitFlash();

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

    tickClipHint();

    eng.teachArmed.store (takeCaptureArmed);

    if (activeTab == tabTune)
        clearTunePresetIfEdited();

    if (keyDetect.listening)
        tickKeyDetection();

    if (! takeCaptureArmed)
        hasHeldBackTake = false;
    applyMonitorSwitches();

    tickTriggerFeedback();
    if (takeCaptureArmed)
        pollTeachCapture();
    tickGuidedSetup();

    // One repaint of what animates: the gate meter, the AUDIO and PITCH cards with their live views,
    // the VOWEL card's heading (its map repaints itself), the TUNE roll and the ROUTES value bars.
    juce::Rectangle<int> live;
    const auto add = [&live] (juce::Rectangle<int> r)
    {
        if (! r.isEmpty())
            live = live.isEmpty() ? r : live.getUnion (r);
    };
    add (gateMeterArea);
    add (cardAreas[1]);
    add (cardAreas[2].withHeight (std::min (cardAreas[2].getHeight(), scaled (17))));
    add (cardAreas[3]);
    if (activeTab == tabTune)
        add (tuneRollBox);
    if (activeTab == tabRoutes)
        for (const auto& bar : routeValueBars)
            add (bar);
    if (! live.isEmpty())
        repaint (live);
}

//==================================================================================================
void VoiceSettingsComponent::tickStreamRate()
{
    auto& rec = recorder();
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double streamRate = rec.getSampleRate();
    const auto total = rec.capturedTotal.load();
    if (now - watches->rateMeasuredMs > kRateMeasurePeriodMs)
    {
        if (watches->rateMeasuredMs > 0.0)
        {
            const double expected = (now - watches->rateMeasuredMs) * 0.001 * std::max (streamRate, 1.0);
            if (expected > 1.0)
                watches->streamRateRatio = (double) (total - watches->rateMeasuredTotal) / expected;
        }
        watches->rateMeasuredMs = now;
        watches->rateMeasuredTotal = total;
    }

    watches->rateWarning = {};
    const double hostRate = editor.getProcessor().getSampleRate();
    if (hostRate > 0.0 && std::abs (hostRate - streamRate) > 1.0)
        watches->rateWarning << "\n\nSAMPLE RATE MISMATCH - the voice stream is at " << f1 (streamRate / 1000.0) << "k while the host runs at "
                    << f1 (hostRate / 1000.0) << "k. Timing is corrected for it, but check the FX and the host agree.";
    if (isPlugin() && rec.isHostFed() && (watches->streamRateRatio > 1.02 || (watches->streamRateRatio > 0.0 && watches->streamRateRatio < 0.98)))
        watches->rateWarning << "\n\nWRONG RATE - more than one Glimmerode FX may be feeding this instance. Note placement corrects for it, "
                       "but the audio itself is wrong.";
}

void VoiceSettingsComponent::tickInputCaption()
{
    juce::String caption;
    bool live = false;
    if (! isPlugin())
    {
        caption = "No mic detected - click to select";
        if (auto* devices = editor.findStandaloneDeviceManager())
            if (auto* device = devices->getCurrentAudioDevice(); device != nullptr && device->getActiveInputChannels().countNumberOfSetBits() > 0)
            {
                const auto name = devices->getAudioDeviceSetup().inputDeviceName;
                caption = "Mic: " + (name.isNotEmpty() ? name : device->getName());
                const int buffer = device->getCurrentBufferSizeSamples();
                const double rate = device->getCurrentSampleRate();
                if (buffer > 0 && rate > 0.0)
                    caption << "   buffer " << buffer << " (" << f1 (buffer * 1000.0 / rate) << " ms)";
                live = true;
            }
    }
    else
    {
        auto& processor = editor.getProcessor();
        live = watches->busArriving;
        const auto letter = voiceBusLetter (processor.getVoiceBus().getSelectedIndex());
        caption = live ? "Audio in: Glimmerode FX  bus " + letter : "No audio - add Glimmerode FX on bus " + letter;
        const int block = processor.getBlockSizeValue();
        const double rate = processor.getSampleRate();
        if (live && block > 0 && rate > 0.0)
            caption << "   buffer " << block << " (" << f1 (block * 1000.0 / rate) << " ms)";
    }
    if (caption != inputDeviceButton.getButtonText() || live != watches->inputCaptionLive)
    {
        watches->inputCaptionLive = live;
        inputDeviceButton.setButtonText (caption);
        inputDeviceButton.setColour (juce::TextButton::textColourOffId, juce::Colour (live ? 0xff4ade80 : 0xffef4444));
    }
}

void VoiceSettingsComponent::tickVoiceBusStatus()
{
    auto& bus = editor.getProcessor().getVoiceBus();
    unsigned char* const view = bus.getView();
    const auto word64 = [view] (std::size_t offset) -> std::int64_t
    { return view != nullptr ? reinterpret_cast<std::atomic<std::int64_t>*> (view + offset)->load (std::memory_order_acquire) : 0; };

    const std::int64_t heartbeat = word64 (VoiceBus::kWriterActivityOffset);
    if (heartbeat == watches->busLastHeartbeat)
    {
        ++watches->busSameTicks;
        watches->busArriving = watches->busSameTicks < kBusStillTicks;
    }
    else
    {
        watches->busLastHeartbeat = heartbeat;
        watches->busSameTicks = 0;
        watches->busArriving = true;
        // A heartbeat that moved is a writer sending voice audio; the guided setup stops asking
        // for one from then on.
        if (view != nullptr && heartbeat != 0)
            watches->voiceBusAudioSeen = true;
    }

    // A writer of another format blocks the bus; once it has been still for 2 s the bus is made ours
    // again and handed back to the reader, so the next matching writer can attach.
    watches->busForeign = false;
    const auto magic = view != nullptr ? reinterpret_cast<std::atomic<std::uint32_t>*> (view + VoiceBus::kMagicOffset)->load (std::memory_order_acquire)
                                       : 0u;
    if (bus.isDisabled())
    {
        if (view == nullptr)
        {
            watches->busForeign = true;
        }
        else if (magic == VoiceBus::kMagic)
        {
            // Another instance's watch has reclaimed the area already: it is ours.
            bus.clearDisabled();
        }
        else
        {
            const double now = juce::Time::getMillisecondCounterHiRes();
            const std::int64_t sum = heartbeat + word64 (VoiceBus::kReadCallsOffset);
            if (sum != watches->busForeignSum)
            {
                watches->busForeignSum = sum;
                watches->busForeignSinceMs = now;
                watches->busForeign = true;
            }
            else if (now - watches->busForeignSinceMs < kForeignSilentMs)
            {
                watches->busForeign = true;
            }
            else
            {
                std::memset (view, 0, VoiceBus::kAreaBytes);
                reinterpret_cast<std::atomic<std::uint32_t>*> (view + VoiceBus::kMagicOffset)->store (VoiceBus::kMagic, std::memory_order_release);
                watches->busForeignSum = -1;
                bus.clearDisabled();
            }
        }
    }

    const int takeovers = bus.getTakeoverCount();
    watches->busTakeover = takeovers != watches->busTakeoverSeen;
    watches->busTakeoverSeen = takeovers;
    // The writer publishes its sample rate in the header; audio at another rate than the host's
    // plays at the wrong pitch and speed here.
    double writerRate = 0.0;
    if (view != nullptr)
    {
        const std::int64_t bits = word64 (kWriterRateOffset);
        std::memcpy (&writerRate, &bits, sizeof (writerRate));
        if (! std::isfinite (writerRate))
            writerRate = 0.0;
    }
    watches->busWriterRate = writerRate;
    const double hostRate = editor.getProcessor().getSampleRateValue();
    watches->busRateMismatch = watches->busArriving && writerRate > 0.0 && hostRate > 0.0 && std::abs (writerRate - hostRate) > 1.0;
}

void VoiceSettingsComponent::tickClipHint()
{
    auto& rec = recorder();
    // The input level is the recorder's decaying block peak, what the gate compares with; an
    // analysis frame's RMS would read a full-scale sine 3 dB low and never show a clip.
    const float level = rec.peakHold.load();
    watches->meterLevel = level;
    if (level >= watches->clipHeldPeak)
    {
        watches->clipHeldPeak = level;
        watches->clipHeldAge = 0;
    }
    else if (++watches->clipHeldAge > kHeldPeakTicks)
    {
        watches->clipHeldPeak *= kHeldPeakFall;
    }
    const bool clipping = level >= kClipLevel;
    if (clipping)
        watches->clipTicks = kClipTicks;
    else if (watches->clipTicks > 0)
        --watches->clipTicks;

    const float heldDb = juce::Decibels::gainToDecibels (watches->clipHeldPeak, -60.0f);
    if (clipping || watches->clipTicks > 0 || heldDb > -1.0f)
    {
        const float need = std::max (heldDb + 6.0f, 3.0f);
        juce::String text;
        if (rec.autoGain.load())
        {
            recommendedGainCutDb = 0.0f;
            text = "Clipping - Auto-Gain is driving it. Turn Auto-Gain off to set the level by hand.";
        }
        else
        {
            const float gain = (float) gainKnob.getValue();
            recommendedGainCutDb = std::min (std::max (gain + 12.0f, 0.0f), need);   // the knob stops at -12 dB
            if (recommendedGainCutDb >= need - 0.05f)
                text = "Clipping - lower Gain by about " + juce::String (juce::roundToInt (recommendedGainCutDb)) + " dB";
            else if (gain > 0.5f)
                text = "Clipping - lower Gain to 0 dB, then turn your interface down";
            else
                text = "Clipping before Glimmerode - turn your interface's input down about " + juce::String (juce::roundToInt (need)) + " dB";
        }
        if (inputAdviceLabel.getText() != text)
            inputAdviceLabel.setText (text, juce::dontSendNotification);
        const bool wasHidden = gainWarningLevel == 0;
        gainWarningLevel = kClipHintTicks;
        if (wasHidden)
            resized();
    }
    else if (gainWarningLevel > 0 && --gainWarningLevel == 0)
    {
        resized();
        repaint();
    }
}
