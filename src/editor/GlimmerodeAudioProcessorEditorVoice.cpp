// Editor window: voice input and the voice settings window. Switching voice input, the
// microphone button's request, the voice tick that turns the window's key, scale and Tune Bind
// choices into the engine's tuning targets and gate, and the accessors the window's panel uses.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "voice/panel/VoiceSettingsComponent.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// Scale masks by the editor's scaleSel (bit n: n semitones above the root is a target).
constexpr std::uint16_t kScaleMasks[] = { 0xFFF, 0xAB5, 0x5AD, 0x9AD, 0x6AD, 0x6B5, 0x295, 0x4A9 };
constexpr std::uint16_t kAllNotes = 0xFFF;
constexpr int kFollowRoll = 1;

constexpr int kBindAlways = -1, kBindMidiKey = 0, kBindMiddleMouse = 1, kBindCtrl = 2, kBindAlt = 3;
} // namespace

//==================================================================================================
void GlimmerodeAudioProcessorEditor::showVoiceSettingsDialog()
{
    if (voiceSettingsWindow != nullptr)
    {
        voiceSettingsWindow->toFront (true);
        return;
    }
    voiceSettingsWindow = std::make_unique<VoiceSettingsWindow> (*this);
}

void GlimmerodeAudioProcessorEditor::closeVoiceSettingsWindow()
{
    voiceSettingsWindow.reset();
}

void GlimmerodeAudioProcessorEditor::rebuildVoiceSettingsPanel()
{
    if (voiceSettingsWindow == nullptr)
        return;
    voiceSettingsWindow->setContentOwned (new VoiceSettingsComponent (*this), true);
}

void GlimmerodeAudioProcessorEditor::setVoiceInputEnabled (bool enable)
{
    previewMonitor = enable;
    refreshMicButton();

    // The engine's MIDI callback may only change while the analysis thread is stopped.
    auto& rec = *recorder;
    rec.stop();
    voiceEngine->releaseRequested.store (true, std::memory_order_release);

    if (! enable)
    {
        voiceEngine->midiCallback = nullptr;
        rec.setFrameCallback ({});
        return;
    }

    auto& target = processorRef;
    auto* devices = findStandaloneDeviceManager();
    auto* device = devices != nullptr ? devices->getCurrentAudioDevice() : nullptr;
    const double rate = device != nullptr ? device->getCurrentSampleRate() : getVoiceSampleRate();
    voiceEngine->prepare (rate, rec.hopSamples.load (std::memory_order_relaxed), (double) processorRef.getActiveBendRange(),
                          [&target] (const juce::MidiMessage& message) { target.queueTimedMidi (message); });

    // Every frame plays the voice through the engine and feeds a running quick calibration, which
    // counts time at the hop the recorder really uses.
    auto& engine = *voiceEngine;
    auto& calibration = *voiceCalibration;
    rec.setFrameCallback ([&engine, &calibration, &rec] (const PitchTracker::Frame& frame)
    {
        engine.timeBase.exchange (rec.lastFrameCaptureEnd.load (std::memory_order_acquire));
        engine.processFrame (frame);
        if (calibration.isRunning())
            calibration.processFrame (frame, rec.getSampleRate(), rec.hopSamples.load (std::memory_order_relaxed));
    });

    if (devices != nullptr)
        rec.startDevice (*devices, true);
    else
        rec.startHostFed (getVoiceSampleRate());
}

void GlimmerodeAudioProcessorEditor::requestVoiceInput (bool enable, bool openPanel)
{
    voiceInputRequested = enable;
    if (enable && openPanel && isRunningAsPlugin())
        showVoiceSettingsDialog();
    setVoiceInputEnabled (enable);
}

void GlimmerodeAudioProcessorEditor::refreshMicButton()
{
    micButton.voiceInputOn = previewMonitor;
    micButton.recordTakesOnPlay = voiceTakesArmed;
    micButton.repaint();
}

void GlimmerodeAudioProcessorEditor::pollVoiceState()
{
    auto& engine = *voiceEngine;

    // A state load replaced the route layout: the editor takes it once.
    if (processorRef.takeVoiceRoutesRestored())
        restoreRouteSlotsAndSpacing();

    std::uint16_t mask = kAllNotes;
    int root = 0;
    if (scaleSel == kFollowRoll)
    {
        if (pianoRoll.isScaleHighlightOn())
        {
            mask = (std::uint16_t) pianoRoll.getScaleMaskBits();
            root = pianoRoll.getScaleRoot();
        }
    }
    else if (scaleSel > kFollowRoll)
    {
        mask = kScaleMasks[juce::jmin (scaleSel - 1, (int) std::size (kScaleMasks) - 1)];
        root = tuneKeyRoot;
    }
    engine.tuneScaleMask.store (mask);
    engine.tuneKeyRoot.store (root);

    bool gate = true;
    if (tuneBindSource == kBindMidiKey)
    {
        const auto& key = processorRef.getVoiceGateKey();
        if (key.note.load() >= 0)
            gate = key.isGateOpen();
    }
    else if (tuneBindSource == kBindMiddleMouse || tuneBindSource == kBindCtrl || tuneBindSource == kBindAlt)
    {
        const auto mods = juce::ModifierKeys::getCurrentModifiersRealtime();
        const bool down = tuneBindSource == kBindMiddleMouse ? mods.isMiddleButtonDown()
                          : tuneBindSource == kBindCtrl      ? mods.isCtrlDown()
                                                             : mods.isAltDown();
        if (tuneBindHold)
        {
            gate = down;
        }
        else
        {
            if (down && ! tuneBindLastDown)
                tuneBindLatched = ! tuneBindLatched;
            gate = tuneBindLatched;
        }
        tuneBindLastDown = down;
    }
    engine.tuneGate.store (tuneBindSource == kBindAlways || gate);
}

void GlimmerodeAudioProcessorEditor::storeRouteSlotsAndSpacing()
{
    juce::StringArray spacing;
    for (int ms : routeSpacingMs)
        spacing.add (juce::String (ms));
    processorRef.setVoiceRouteLayout (routeSlotsToString(), spacing.joinIntoString (","));
}

void GlimmerodeAudioProcessorEditor::fillRouteSlotsFromEngine()
{
    routeSlots.clear();
    for (int route = 0; route < VoiceEngine::numRoutes; ++route)
        if (voiceEngine->isRouteOn (route))
            routeSlots.push_back (route);
}

//==================================================================================================
double GlimmerodeAudioProcessorEditor::getVoiceSampleRate() const
{
    const double rate = processorRef.getSampleRateValue();
    return rate > 0.0 ? rate : GlimmerodeAudioProcessor::kDefaultSampleRate;
}

int GlimmerodeAudioProcessorEditor::getVoiceBlockSize() const
{
    const int block = processorRef.getBlockSizeValue();
    return block > 0 ? block : GlimmerodeAudioProcessor::kDefaultBlockSize;
}

bool GlimmerodeAudioProcessorEditor::isRunningAsPlugin() const
{
    return processorRef.wrapperType != juce::AudioProcessor::wrapperType_Standalone;
}

int GlimmerodeAudioProcessorEditor::getVoiceBusIndex() const
{
    return processorRef.getVoiceBus().getSelectedIndex();
}

void GlimmerodeAudioProcessorEditor::setVoiceBusIndex (int index)
{
    processorRef.setVoiceBusIndex (index);
}

void GlimmerodeAudioProcessorEditor::sendVoiceMidi (const juce::MidiMessage& message)
{
    processorRef.queueTimedMidi (message);
}

juce::AudioDeviceManager* GlimmerodeAudioProcessorEditor::findStandaloneDeviceManager() const
{
    if (isRunningAsPlugin())
        return nullptr;
    auto* holder = juce::StandalonePluginHolder::getInstance();
    return holder != nullptr ? &holder->deviceManager : nullptr;
}

bool GlimmerodeAudioProcessorEditor::enableStandaloneInputChannels()
{
    auto* devices = findStandaloneDeviceManager();
    if (devices == nullptr)
        return false;

    const auto hasActiveInput = [devices]
    {
        auto* device = devices->getCurrentAudioDevice();
        return device != nullptr && device->getActiveInputChannels().countNumberOfSetBits() > 0;
    };
    if (hasActiveInput())
        return true;

    auto setup = devices->getAudioDeviceSetup();
    setup.useDefaultInputChannels = true;
    devices->setAudioDeviceSetup (setup, true);
    return hasActiveInput();
}

CurvePadPoints& GlimmerodeAudioProcessorEditor::routeCurvePoints (int route)
{
    CurvePadPoints* const lists[] = { &PadLoud, &PadMouth, &PadJaw, &PadTongue, &PadNoise, &PadPitch,
                                      &PadGrowl, &PadReso, &PadBend, &PadClip, &PadPunch };
    return *lists[juce::jlimit (0, (int) std::size (lists) - 1, route)];
}
