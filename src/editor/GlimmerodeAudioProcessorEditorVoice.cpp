// Editor window: voice input and the voice settings window. Switching voice input, the
// microphone button's request, the voice tick that turns the window's key, scale and Tune Bind
// choices into the engine's tuning targets and gate, and the accessors the window's panel uses.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/AudioSetupLnF.h"
#include "theme/UiFonts.h"
#include "voice/VoiceCalibration.h"
#include "voice/panel/VoiceSettingsComponent.h"
#include "voice/panel/VoiceSettingsWindow.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
// Scale masks by the editor's scaleSel (bit n: n semitones above the root is a target).
constexpr std::uint16_t kScaleMasks[] = { 0xFFF, 0xAB5, 0x5AD, 0x9AD, 0x6AD, 0x6B5, 0x295, 0x4A9 };
constexpr std::uint16_t kAllNotes = 0xFFF;
constexpr int kFollowRoll = 1;

constexpr int kLiveHop = 128;
constexpr double kFallbackDeviceRate = 44100.0;
constexpr std::int64_t kReleaseLookBack = 1024;   // a released note ends at the window's start

constexpr int kVoiceChannel = 16, kBendCentre = 8192;
constexpr int kRoundTripNote = 81;   // the latency probe's note, listened for in the input

const char* const kNoInputsTitle = "No audio inputs available on this device";
const char* const kNoInputsLine = "Pick an input device in Audio/MIDI Settings";

/** The audio settings window's content: the device selector, and above it, when the window opened
    for a reason, that reason in two lines. */
class AudioSettingsWithReason final : public juce::Component
{
public:
    AudioSettingsWithReason (std::unique_ptr<juce::Component> selectorToOwn, float uiScale)
        : selector (std::move (selectorToOwn)), scale (uiScale)
    {
        title.setFont (makeUiFontSemiBold (14.0f * scale));
        title.setColour (juce::Label::textColourId, juce::Colour (0xFFEF4444));
        line.setFont (makeUiFont (12.0f * scale));
        line.setColour (juce::Label::textColourId, juce::Colour (0xFFCBD5E1));
        for (auto* label : { &title, &line })
        {
            label->setJustificationType (juce::Justification::centredLeft);
            addChildComponent (*label);
        }
        addAndMakeVisible (*selector);
        setSize (selector->getWidth(), selector->getHeight());
    }

    juce::String getReason() const { return title.isVisible() ? title.getText() : juce::String(); }

    void setReason (const juce::String& reasonTitle, const juce::String& reasonLine)
    {
        title.setText (reasonTitle, juce::dontSendNotification);
        line.setText (reasonLine, juce::dontSendNotification);
        const bool shown = reasonTitle.isNotEmpty();
        title.setVisible (shown);
        line.setVisible (shown && reasonLine.isNotEmpty());
        setSize (getWidth(), selector->getHeight() + reasonHeight());
        resized();
    }

    void resized() override
    {
        auto area = getLocalBounds();
        auto top = area.removeFromTop (reasonHeight()).reduced (juce::roundToInt (12.0f * scale), juce::roundToInt (6.0f * scale));
        title.setBounds (top.removeFromTop (top.getHeight() / 2));
        line.setBounds (top);
        selector->setBounds (area);
    }

private:
    int reasonHeight() const { return title.isVisible() ? juce::roundToInt (52.0f * scale) : 0; }

    std::unique_ptr<juce::Component> selector;
    juce::Label title, line;
    float scale = 1.0f;
};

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
    // The new window takes the keys, so Escape closes it without a click into it first.
    voiceSettingsWindow->toFront (true);
}

void GlimmerodeAudioProcessorEditor::closeVoiceSettingsWindow()
{
    voiceSettingsWindow.reset();
}

void GlimmerodeAudioProcessorEditor::rebuildVoiceSettingsPanel()
{
    if (voiceSettingsWindow == nullptr)
        return;
    voiceSettingsWindow->setPanel (new VoiceSettingsComponent (*this));
}

void GlimmerodeAudioProcessorEditor::setVoiceInputEnabled (bool enable)
{
    previewMonitor = enable;
    // The mutes follow the preview before capture starts: a voice already sounding reaches its
    // onset within a few frames, and a mute left from before would swallow its note.
    const auto* panel = voiceSettingsWindow != nullptr ? voiceSettingsWindow->getPanel() : nullptr;
    storeVoiceMonitorMutes (panel != nullptr && panel->keyDetect.listening);
    refreshMicButton();

    auto& rec = *recorder;
    if (! isRunningAsPlugin())
    {
        // An open take file keeps its capture until the take ends.
        if (rec.isWritingTakeFile())
            return;
        rec.stop();
        rec.setFrameCallback ({});
        voiceEngine->releaseHeldNote (kReleaseLookBack);

        // Without the application's own devices there is nothing to listen to.
        auto* devices = findStandaloneDeviceManager();
        if (! enable || devices == nullptr)
            return;
        auto* device = devices->getCurrentAudioDevice();
        const double rate = device != nullptr && device->getCurrentSampleRate() > 0.0 ? device->getCurrentSampleRate()
                                                                                     : kFallbackDeviceRate;
        rec.hopSamples.store (kLiveHop);
        prepareVoiceEngine (rate);
        installVoiceFrameCallback();
        if (! rec.startDevice (*devices, true) && ensureStandaloneInputChannels())
            rec.startDevice (*devices, true);
        return;
    }

    // The engine may only change while no frame runs through it: the callback goes first. The
    // host's capture keeps running while input is off, so switching it on again picks up at once.
    rec.setFrameCallback ({});
    voiceEngine->releaseHeldNote (kReleaseLookBack);
    if (! enable)
        return;
    const double rate = rec.getSampleRate() > 0.0 ? rec.getSampleRate() : getVoiceSampleRate();
    rec.hopSamples.store (kLiveHop);
    rec.startHostFed (rate);
    prepareVoiceEngine (rate);
    installVoiceFrameCallback();
}

void GlimmerodeAudioProcessorEditor::storeVoiceMonitorMutes (bool keyDetectListening)
{
    auto& engine = *voiceEngine;
    const bool live = previewMonitor && ! keyDetectListening;
    engine.muteNotes.store (! (monNotes && live));
    engine.muteExpression.store (! (monExpr && live));
    engine.muteTriggers.store (! (monTrigs && (previewMonitor || voiceRecordArmed)));
}

void GlimmerodeAudioProcessorEditor::startVoiceInputOnceAnInputExists()
{
    if (! voiceInputWaitsForInput)
        return;
    if (! voiceInputOn)
    {
        voiceInputWaitsForInput = false;
        return;
    }

    auto* devices = findStandaloneDeviceManager();
    auto* device = devices != nullptr ? devices->getCurrentAudioDevice() : nullptr;
    if (device == nullptr || device->getActiveInputChannels().isZero())
        return;

    voiceInputWaitsForInput = false;
    if (auto* open = audioSettingsDialog.getComponent())
        if (auto* panel = dynamic_cast<AudioSettingsWithReason*> (open->getContentComponent());
            panel != nullptr && panel->getReason() == kNoInputsTitle)
            panel->setReason ({}, {});
    setVoiceInputEnabled (true);
}

void GlimmerodeAudioProcessorEditor::prepareVoiceEngine (double rate)
{
    auto& target = processorRef;
    voiceEngine->prepare (rate, kLiveHop, (double) processorRef.getActiveBendRange(),
                          [&target] (const juce::MidiMessage& message) { target.queueTimedMidi (message); });
}

void GlimmerodeAudioProcessorEditor::installVoiceFrameCallback()
{
    // Every frame plays the voice through the engine and feeds a running calibration, which counts
    // time at the hop the recorder really uses.
    auto& engine = *voiceEngine;
    auto& calibration = *voiceCalibration;
    auto& rec = *recorder;
    rec.setFrameCallback ([&engine, &calibration, &rec] (const PitchTracker::Frame& frame)
    {
        engine.timeBase.exchange (rec.lastFrameCaptureEnd.load (std::memory_order_acquire));
        engine.processFrame (frame);
        if (calibration.isRunning())
            calibration.processFrame (frame, rec.getSampleRate(), rec.hopSamples.load (std::memory_order_relaxed));
    });
}

void GlimmerodeAudioProcessorEditor::requestVoiceInput (bool enable, bool openPanel)
{
    if (! enable)
    {
        if (recorder->isWritingTakeFile())
            finishVoiceTake();
        setVoiceInputEnabled (false);
        voiceInputOn = false;
        voiceInputWaitsForInput = false;
        refreshMicButton();
        closeVoiceSettingsWindow();
        return;
    }

    voiceInputOn = true;
    refreshMicButton();
    // Input that goes on with this request holds no note from before: a note held by the time the
    // window's panel opens is the voice already sounding, which a release would cut and re-attack.
    const juce::ScopedValueSetter<bool> keepTheSungNote (panelReleasesHeldVoiceNote, previewMonitor);
    if (! isRunningAsPlugin())
    {
        voiceInputWaitsForInput = ! ensureStandaloneInputChannels();
        if (voiceInputWaitsForInput)
        {
            // Nothing to listen to: input goes on by itself once the musician picks an input.
            pianoRoll->showToast (kNoInputsTitle, kNoInputsLine);
            showAudioSettingsDialog (kNoInputsTitle, kNoInputsLine);
            return;
        }
        // Input goes on here too, as inside a host: the mic lights only while input is on, and a
        // click on a mic left grey would ask for voice input again instead of ending it. It goes
        // on before the window opens, as below: the window's mutes then read the preview as on.
        setVoiceInputEnabled (true);
        if (openPanel)
            showVoiceSettingsDialog();
        return;
    }

    setVoiceInputEnabled (true);
    if (openPanel)
        showVoiceSettingsDialog();
    const auto& bus = processorRef.getVoiceBus();
    if (! bus.isMapped() || bus.getWriterActivity() == 0)
        pianoRoll->showToast ("Add Glimmerode FX to your mic's track",
                             "Voice input reaches the plugin through Glimmerode FX - set both to the same Voice bus.");
}

void GlimmerodeAudioProcessorEditor::setVoiceRecordArmed (bool armed)
{
    voiceRecordArmed = armed;
    if (armed && ! voiceInputOn)
        requestVoiceInput (true, false);
    refreshMicButton();
    repaint();
}

void GlimmerodeAudioProcessorEditor::sendVoiceAllNotesOff()
{
    // The note belongs to the analysis thread: the engine lets go of it between two frames, and
    // forgets that it sounds, so that nothing ends it a second time.
    int held = -1;
    recorder->runBetweenFrames ([this, &held] { held = voiceEngine->takeHeldNote (kReleaseLookBack); });
    if (held < 0)
        return;
    // Each message is dropped on its own when the preview ring is full.
    processorRef.queuePreviewMidi (juce::MidiMessage::noteOff (kVoiceChannel, held, (juce::uint8) 0));
    processorRef.queuePreviewMidi (juce::MidiMessage::pitchWheel (kVoiceChannel, kBendCentre));
    processorRef.queuePreviewMidi (juce::MidiMessage::channelPressureChange (kVoiceChannel, 0));
}

void GlimmerodeAudioProcessorEditor::sendRoundTripTestNote (bool on)
{
    if (! on)
    {
        processorRef.queuePreviewMidi (juce::MidiMessage::noteOff (kVoiceChannel, kRoundTripNote, (juce::uint8) 0));
        return;
    }
    processorRef.queuePreviewMidi (juce::MidiMessage::pitchWheel (kVoiceChannel, kBendCentre));
    processorRef.queuePreviewMidi (juce::MidiMessage::noteOn (kVoiceChannel, kRoundTripNote, (juce::uint8) 127));
}

void GlimmerodeAudioProcessorEditor::refreshMicButton()
{
    // The button shows whether voice input is on, not voice mode: asked for with nothing to listen
    // to, or with the live preview switched off in the window, it stays grey.
    micButton.voiceInputOn = previewMonitor;
    micButton.recordTakesOnPlay = voiceRecordArmed;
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
        if (pianoRoll->isScaleHighlightOn())
        {
            mask = (std::uint16_t) pianoRoll->getScaleMaskBits();
            root = pianoRoll->getScaleRoot();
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
        if (key.tuneBindNote.load() >= 0)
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
    if (standaloneDevicesOverride != nullptr)
        return standaloneDevicesOverride;
    auto* holder = juce::StandalonePluginHolder::getInstance();
    return holder != nullptr ? &holder->deviceManager : nullptr;
}

bool GlimmerodeAudioProcessorEditor::ensureStandaloneInputChannels()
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

    const auto before = devices->getAudioDeviceSetup();
    auto setup = before;
    // A device opened for output only has no input device at all: the type's default input
    // stands in, as the type's default output does at a start.
    if (setup.inputDeviceName.isEmpty())
        if (auto* type = devices->getCurrentDeviceTypeObject())
        {
            const auto inputs = type->getDeviceNames (true);
            if (! inputs.isEmpty())
                setup.inputDeviceName = inputs[juce::jlimit (0, inputs.size() - 1, type->getDefaultDeviceIndex (true))];
        }
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setRange (0, 2, true);
    if (devices->setAudioDeviceSetup (setup, true).isEmpty() && hasActiveInput())
        return true;

    // An input that would not open takes no working output down with it.
    if (devices->getCurrentAudioDevice() == nullptr && before.outputDeviceName.isNotEmpty())
        devices->setAudioDeviceSetup (before, false);
    return false;
}

void GlimmerodeAudioProcessorEditor::showAudioSettingsDialog (const juce::String& reasonTitle, const juce::String& reasonLine)
{
    auto* devices = findStandaloneDeviceManager();
    if (devices == nullptr)
        return;
    if (auto* open = audioSettingsDialog.getComponent())
    {
        if (auto* panel = dynamic_cast<AudioSettingsWithReason*> (open->getContentComponent()); panel != nullptr && reasonTitle.isNotEmpty())
            panel->setReason (reasonTitle, reasonLine);
        open->toFront (true);
        return;
    }

    constexpr int kMaxChannels = 8, kScreenMargin = 80;
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (*devices, 0, kMaxChannels, 0, kMaxChannels,
                                                                           false, false, true, false);
    const double dialogScale = juce::jlimit (1.0, 2.0, (double) currentUiScaleFactor());
    selector->setItemHeight ((int) std::lround (24.0 * dialogScale));
    auto& look = VoiceStyle::AudioSetupLnF::shared();
    selector->setLookAndFeel (&look);

    auto area = juce::Rectangle<int> (1920, 1080);
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    selector->setSize (juce::jmin ((int) std::lround (640.0 * dialogScale), area.getWidth() - kScreenMargin),
                       juce::jmin ((int) std::lround (560.0 * dialogScale), area.getHeight() - kScreenMargin));

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Audio Settings  (MIDI: gear > MIDI Settings)";
    options.dialogBackgroundColour = look.findColour (juce::ResizableWindow::backgroundColourId);
    auto panel = std::make_unique<AudioSettingsWithReason> (std::move (selector), (float) dialogScale);
    panel->setReason (reasonTitle, reasonLine);
    options.content.setOwned (panel.release());
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    audioSettingsDialog = options.launchAsync();
}

CurvePadPoints& GlimmerodeAudioProcessorEditor::routeCurvePoints (int route)
{
    CurvePadPoints* const lists[] = { &PadLoud, &PadMouth, &PadJaw, &PadTongue, &PadNoise, &PadPitch,
                                      &PadGrowl, &PadReso, &PadBend, &PadClip, &PadPunch };
    return *lists[juce::jlimit (0, (int) std::size (lists) - 1, route)];
}
