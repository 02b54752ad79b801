// Audio export commands: the card, the export range, the render start and the result.
#include "files/audio/AudioExportCommands.h"

#include "files/FileChoosers.h"
#include "files/SaveFileViaTemporary.h"
#include "files/audio/AudioExportRenderJob.h"
#include "files/audio/AudioExportTempFiles.h"
#include "files/audio/ExportProgressComp.h"
#include "files/audio/ExportSettingsComp.h"
#include "hosting/SynthHost.h"
#include "model/ChopExpansion.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

#include <cmath>

namespace
{
    const char* const kRenderRunning = "An audio render is already in progress.";
    const char* const kNoSynth = "No synth loaded. Load a synth, built-in synth, or sampler first to render audio.";
    const char* const kSynthLoading = "Please wait for the synth to finish loading, then render again.";
    const char* const kRenderFailed = "Failed to render audio. Make sure a synth is loaded and try again.";
    const char* const kSilentTitle = "Export is silent";
    const char* const kNoMidiRendered = "The render produced no MIDI at all, so the synth had nothing to play. The export range "
                                        "covers no notes - check the loop range if you exported a loop rather than everything.";
    const char* const kSaveAudioTitle = "Save Audio";
    const char* const kSaveFailed = "Glimmerode could not save the file. Check the folder permissions and free space.";

    // A loop end at or above this many beats counts as no loop, so an export of the loop region
    // then covers the whole roll.
    constexpr double kNoLoopBeats = 100000.0;
    constexpr double kFallbackTempo = 120.0;
    constexpr double kFallbackSampleRate = 44100.0;
    constexpr int kFallbackBlockSize = 512;
    constexpr int kMinimumBars = 4;
    constexpr double kBytesPerMegabyte = 1048576.0;
    // Lowest level the peak text can show: gainToDecibels clamps quieter peaks to it instead of
    // returning minus infinity.
    constexpr float kPeakFloorDb = -100.0f;

    juce::String silentRenderText (std::int32_t events)
    {
        // Zero events means the synth was never asked to play, which points at the range. Any
        // other count means it was asked and stayed silent, so the advice turns to the synth.
        if (events == 0)
            return kNoMidiRendered;
        return "Glimmerode generated " + juce::String (events)
               + " MIDI events, but the synth returned silence for every one of them. Usually the synth was still loading its "
                 "patch, or its output is routed somewhere Glimmerode cannot see. Play the roll first to confirm you hear it, "
                 "then export.";
    }
}

void showResultInAlertWindow (std::unique_ptr<AudioExportResultComp> result)
{
    // The window is a bare pointer because the modal state deletes it on dismissal.
    // addCustomComponent takes no ownership, so the content is released here and deleted by the
    // modal callback, which runs however the window is closed.
    auto* window = new juce::AlertWindow (AudioExportCommands::kExportAudioTitle, {}, juce::MessageBoxIconType::NoIcon);
    auto* content = result.release();
    window->addCustomComponent (content);
    window->addButton ("Close", 0, {}, {});
    constexpr bool kTakeFocus = true, kDeleteWhenDismissed = true;
    window->enterModalState (kTakeFocus, juce::ModalCallbackFunction::create ([content] (int) { delete content; }),
                             kDeleteWhenDismissed);
}

// The alert window is only the default for showResultWindow. The member is public, so it can be
// replaced without touching finishAudioExport.
AudioExportCommands::AudioExportCommands (GlimmerodeAudioProcessor& owner, PianoRollEditor& pianoRoll, juce::Component& editor,
                                          FileChooserLauncher& chooserLauncher, UserMessages& userMessages)
    : showResultWindow (showResultInAlertWindow),
      processor (owner), roll (pianoRoll), editorComponent (editor), launcher (chooserLauncher), messages (userMessages)
{
}

AudioExportCommands::~AudioExportCommands()
{
    shutDown();
}

void AudioExportCommands::shutDown()
{
    // The cancel request has to come before the join, or this thread would block for the rest of
    // the render.
    audioRenderCancelRequested.store (true, std::memory_order_release);
    if (audioRenderThread.joinable())
        audioRenderThread.join();

    // Still true when the result has not been delivered yet, so the live state is restored here
    // instead of in finishAudioExport. It must follow the join, because until then the render
    // thread may be using the instrument. A second call finds no joinable thread and a cleared
    // flag, and restores nothing twice.
    if (audioRenderInProgress)
    {
        prepareHostForLiveUse();
        processor.outputEnabled.store (outputEnabledBeforeRender, std::memory_order_release);
        processor.offlineRenderActive.store (false, std::memory_order_release);
        audioRenderInProgress = false;
    }

    // The cards are only detached from the editor here; the slots keep owning them.
    for (auto* modal : { exportSettingsModal.get(), audioRenderModal.get() })
        if (modal != nullptr)
            editorComponent.removeChildComponent (modal);
}

void AudioExportCommands::prepareHostForLiveUse()
{
    // Set only when a hosted instrument was prepared for the render. Clearing it makes the restore
    // happen once, whichever of shutDown and finishAudioExport gets here first.
    if (! hostPreparedForRender)
        return;
    hostPreparedForRender = false;
    auto& host = processor.getSynthHost();
    host.prepareToPlay (hostLiveSampleRate, hostLiveBlockSize);
    host.setPlayHead (&processor.getOwnPlayHead());
}

//==================================================================================================
bool AudioExportCommands::instrumentCanPlay() const
{
    // Asked before the card opens and again when the render starts, because the instrument can
    // change while the card is open.
    return processor.getSynthHost().isPluginLoaded() || processor.useBuiltInSynth.load (std::memory_order_acquire);
}

void AudioExportCommands::showModal (std::unique_ptr<HouseModal>& slot, std::unique_ptr<HouseModal> modal)
{
    // The old card leaves the editor before the assignment below destroys it.
    if (slot != nullptr)
        editorComponent.removeChildComponent (slot.get());
    slot = std::move (modal);
    editorComponent.addAndMakeVisible (*slot);
    slot->setBounds (editorComponent.getLocalBounds());
    slot->toFront (true);
}

void AudioExportCommands::dismissModal (std::unique_ptr<HouseModal>& slot)
{
    // Normal after a cancel: cancelAudioRender has already taken the progress card away when
    // finishAudioExport dismisses it again.
    if (slot == nullptr)
        return;
    // The slot is null as soon as this method returns, so the getters report no card, while the
    // card itself lives until the message loop runs the empty lambda. The shared_ptr is needed
    // because callAsync stores a copyable function, which cannot hold a unique_ptr.
    editorComponent.removeChildComponent (slot.get());
    // It answered from inside its own handler: it goes once that handler has returned.
    juce::MessageManager::callAsync ([doomed = std::shared_ptr<HouseModal> (std::move (slot))] {});
}

void AudioExportCommands::setEditorInputEnabled (bool enabled)
{
    // The editor itself stays enabled: a disabled parent could not give the progress card the
    // keyboard focus, and Escape would not cancel. Its other children go instead.
    if (! enabled)
    {
        for (auto* child : editorComponent.getChildren())
        {
            // Only children that were enabled are recorded, so one that was already disabled for
            // another reason stays disabled after the render.
            if (child != audioRenderModal.get() && child->isEnabled())
            {
                child->setEnabled (false);
                disabledByRender.emplace_back (child);
            }
        }
        // A plug-in editor that is a direct child was handled by the loop above. One that sits
        // deeper or in another window needs its own entry.
        if (hostedPluginEditor != nullptr && hostedPluginEditor->getParentComponent() != &editorComponent)
        {
            hostedPluginEditor->setEnabled (false);
            disabledByRender.emplace_back (hostedPluginEditor);
        }
        return;
    }

    // The entries are SafePointers: a child deleted during the render reads as null and is
    // skipped.
    for (auto& child : disabledByRender)
        if (child != nullptr)
            child->setEnabled (true);
    disabledByRender.clear();
}

//==================================================================================================
void AudioExportCommands::getExportRange (AudioExportRange range, double& startBeat, double& endBeat) const
{
    // A selection or loop that yields no range falls through to the whole roll at the bottom, so
    // each choice ends with a range.
    if (range == AudioExportRange::Selection)
    {
        if (roll.getSelectionBeatRange (startBeat, endBeat))
            return;
        startBeat = 0.0;
    }
    else if (range == AudioExportRange::LoopRegion)
    {
        startBeat = 0.0;
        const double loopEnd = roll.getLoopEndBeat();
        if (loopEnd < kNoLoopBeats)
        {
            endBeat = loopEnd;
            return;
        }
    }

    startBeat = 0.0;
    double lastEnd = 0.0;
    for (const auto& note : processor.getNoteSequence().getNotes())
        lastEnd = juce::jmax (lastEnd, note.startBeat + note.lengthBeats);
    const double bar = processor.getBarLengthBeats();
    // Rounds the last note end up to a full bar, with a minimum of four bars. With 4-beat bars, an
    // end at 17.5 gives ceil(4.375) = 5 bars, or 20 beats. An end at 6 rounds to 8 but is raised
    // to 16, and an empty roll also gives 16.
    endBeat = juce::jmax (std::ceil (lastEnd / bar) * bar, kMinimumBars * bar);
}

void AudioExportCommands::exportAudioFile()
{
    if (audioRenderInProgress)
    {
        messages.inform (kExportAudioTitle, kRenderRunning);
        return;
    }
    if (! instrumentCanPlay())
    {
        messages.inform (kExportAudioTitle, kNoSynth);
        return;
    }

    auto modal = std::make_unique<HouseModal> (kExportAudioTitle, std::make_unique<ExportSettingsComp> (*this), "Render", "Cancel");
    modal->onClose = [this] (bool confirmed) { onExportSettingsClosed (confirmed); };
    showModal (exportSettingsModal, std::move (modal));
}

void AudioExportCommands::onExportSettingsClosed (bool confirmed)
{
    // The settings card goes first, so that it is no longer a child of the editor when the render
    // disables the children and shows its own card.
    dismissModal (exportSettingsModal);
    if (confirmed)
        startAudioExportRender();
}

//==================================================================================================
void AudioExportCommands::startAudioExportRender()
{
    // All refusals come before the first change to the processor, so a refused render leaves
    // playback and output as they were. The checks of exportAudioFile are repeated because time
    // has passed since the card opened.
    if (audioRenderInProgress)
        return;

    auto& host = processor.getSynthHost();
    if (host.isLoading())
    {
        messages.inform (kExportAudioTitle, kSynthLoading);
        return;
    }
    if (! instrumentCanPlay())
    {
        messages.inform (kExportAudioTitle, kNoSynth);
        return;
    }

    // The exchange stops internal playback and tells whether it was running, so a stop is
    // requested only when there was something to stop.
    if (processor.internalPlaying.exchange (false, std::memory_order_acq_rel))
        processor.stopRequested.store (true, std::memory_order_release);

    processor.offlineRenderActive.store (true, std::memory_order_release);
    // The old value is kept rather than assumed true, so an output that was already off stays off
    // after the render.
    outputEnabledBeforeRender = processor.outputEnabled.exchange (false, std::memory_order_acq_rel);

    const auto& choice = audioExportSettings;
    const bool isFlac = choice.format == AudioExportFormat::Flac;

    // The outputs point at members of this object, which is why shutDown joins the thread before
    // they can go. The delivery holds only a weak reference: if the owner is gone, no one will
    // take the file, so it is deleted.
    auto job = std::make_unique<AudioExportRenderJob> (
        processor, AudioExportRenderJob::Outputs { &audioRenderProgress, &renderedMidiEventCount, &renderedPeak,
                                        &audioRenderCancelRequested },
        [self = juce::WeakReference<AudioExportCommands> (this)] (const AudioExportResultState& result)
        {
            if (auto* alive = self.get())
                alive->finishAudioExport (result.rendered, result.file, result.seconds, result.description, result.wasOutputEnabled);
            else
                result.file.deleteFile();
        });

    job->wasOutputEnabled = outputEnabledBeforeRender;
    const double liveRate = processor.getSampleRate();
    const int liveBlock = processor.getBlockSize();
    // The processor reports zero until it has been prepared. The fallbacks keep a zero rate or
    // block size from being used when the instrument is prepared back.
    job->hostSampleRate = liveRate > 0.0 ? liveRate : kFallbackSampleRate;
    job->hostBlockSize = liveBlock > 0 ? liveBlock : kFallbackBlockSize;

    auto& settings = job->settings;
    settings.sampleRate = choice.sampleRate;
    settings.blockSize = AudioRenderFormat::kBlockSize;
    const double tempo = processor.getCurrentBpm();
    settings.tempo = tempo > 0.0 ? tempo : kFallbackTempo;
    settings.startBeat = 0.0;
    settings.endBeat = 16.0;
    getExportRange (choice.range, settings.startBeat, settings.endBeat);
    settings.tailSeconds = choice.tailSeconds;
    settings.bitDepth = AudioExportSettings::writtenBitDepth (choice.bitDepth, isFlac);
    settings.isFlac = isFlac;
    settings.normalize = choice.normalize;
    settings.includeEffects = choice.includeEffects;
    // These are read once into the job, so a later change to the mode or bend ranges does not
    // reach a render that is under way.
    settings.outputMode = processor.midiOutputMode.load (std::memory_order_acquire);
    settings.mpeBendRange = processor.mpePitchBendRange.load (std::memory_order_acquire);
    settings.monoBendRange = processor.monoBendRange.load (std::memory_order_acquire);

    // Beats divided by beats per second, plus the tail. For 16 beats at 120 BPM with a 2 second
    // tail: 16 / 2 + 2 = 10 seconds.
    job->seconds = (settings.endBeat - settings.startBeat) / (settings.tempo / 60.0) + settings.tailSeconds;
    job->description = describeRender (settings.bitDepth, settings.sampleRate, isFlac, settings.normalize, settings.includeEffects);
    // A chopped note sounds as its slices, as it does live.
    job->notes = expandChoppedNotes (processor.getNoteSequence().getNotes());
    job->outputFile = makeAudioExportTempFile (isFlac ? "flac" : "wav");
    // Decided once for the whole render. A hosted instrument takes precedence over the sampler
    // flag, and the job uses the same two flags to prepare and to restore.
    job->renderHosted = host.isPluginLoaded();
    if (job->renderHosted)
    {
        host.prepareToPlay (settings.sampleRate, settings.blockSize);
        hostPreparedForRender = true;
        hostLiveSampleRate = job->hostSampleRate;
        hostLiveBlockSize = job->hostBlockSize;
    }
    job->renderSampler = processor.useSamplerMode.load (std::memory_order_acquire);

    audioRenderInProgress = true;
    // A request left over from an earlier cancelled render would make finishAudioExport discard
    // this one.
    audioRenderCancelRequested.store (false, std::memory_order_release);
    audioRenderProgress.exchange (0.0f);
    // An earlier render's thread may have delivered its result and still be joinable. Assigning a
    // new thread over a joinable one would terminate the program.
    if (audioRenderThread.joinable())
        audioRenderThread.join();

    auto modal = std::make_unique<HouseModal> ("Exporting Audio", std::make_unique<ExportProgressComp> (&audioRenderProgress),
                                               juce::String(), "Cancel");
    modal->closeOnBackdropClick = false;
    // The answer is ignored because closing this card can only mean cancel.
    modal->onClose = [self = juce::WeakReference<AudioExportCommands> (this)] (bool)
    {
        if (auto* alive = self.get())
            alive->cancelAudioRender();
    };
    // The card must be in its slot before the input is disabled, since setEditorInputEnabled
    // spares only the component found there.
    showModal (audioRenderModal, std::move (modal));
    setEditorInputEnabled (false);
    editorComponent.repaint();

    // The thread becomes the sole owner of the job and destroys it after run. From here on, this
    // object reaches the render only through the shared members.
    audioRenderThread = std::thread ([job = std::move (job)]() mutable
    {
        job->run();
        job.reset();
    });
}

void AudioExportCommands::cancelAudioRender()
{
    // This only asks. The render counts as in progress, and the editor stays disabled, until the
    // job's result arrives in finishAudioExport.
    audioRenderCancelRequested.store (true, std::memory_order_release);
    dismissModal (audioRenderModal);
}

//==================================================================================================
void AudioExportCommands::finishAudioExport (bool rendered, const juce::File& file, double seconds,
                                             const juce::String& description, bool wasOutputEnabled)
{
    // The instrument goes back to its live rate before the output is enabled and the offline flag
    // is cleared, so live blocks do not reach it while it is still set up for the render.
    prepareHostForLiveUse();
    processor.outputEnabled.exchange (wasOutputEnabled, std::memory_order_acq_rel);
    processor.offlineRenderActive.store (false, std::memory_order_release);
    audioRenderInProgress = false;

    setEditorInputEnabled (true);
    editorComponent.repaint();

    // A silent render is not a failure: after the warning it goes on to the result window, where
    // its peak reads SILENT.
    if (rendered && renderedPeak < AudioRenderFormat::kSilencePeak)
        messages.warn (kSilentTitle, silentRenderText (renderedMidiEventCount));

    dismissModal (audioRenderModal);

    // Tested before success, so a render that completed just as the user cancelled is deleted too.
    if (audioRenderCancelRequested.load (std::memory_order_acquire))
    {
        file.deleteFile();
        messages.toast ("Export cancelled", "Nothing was written.");
        return;
    }

    if (! (rendered && file != juce::File() && file.existsAsFile()))
    {
        messages.warn (kExportAudioTitle, kRenderFailed);
        return;
    }

    // A peak of 0.5, for example, is shown as -6.0 dBFS.
    const juce::String peakText = renderedPeak > AudioRenderFormat::kSilencePeak
                                      ? juce::String (juce::Decibels::gainToDecibels (renderedPeak, kPeakFloorDb), 1) + " dBFS"
                                      : juce::String ("SILENT");
    const auto statistics = juce::String (renderedMidiEventCount) + " MIDI events   peak " + peakText;
    const auto size = juce::String ((double) file.getSize() / kBytesPerMegabyte, 1) + " MB";
    const auto duration = juce::String (seconds, 1) + "s";

    auto result = std::make_unique<AudioExportResultComp> (file, duration, size, description, statistics);
    // Taken from the file rather than from the card's choices, so the save dialog offers the
    // format that was really written.
    const bool isFlac = file.hasFileExtension ("flac");
    // The result window manages its own life and can outlast this object, hence the weak
    // reference.
    result->onSaveAs = [self = juce::WeakReference<AudioExportCommands> (this), file, isFlac]
    {
        if (auto* alive = self.get())
            alive->saveRenderedAudioAs (file, isFlac);
    };

    if (showResultWindow)
        showResultWindow (std::move (result));
}

void AudioExportCommands::saveRenderedAudioAs (const juce::File& rendered, bool isFlac)
{
    const juce::String extension = isFlac ? "flac" : "wav";
    const FileChooserRequest request { "Save Audio As", UserSettings::instance().getMidiDirectory(), "*." + extension,
                                       ChooserModes::saveAskingBeforeOverwrite, ChooserSlot::save };
    launcher.launch (request, [self = juce::WeakReference<AudioExportCommands> (this), rendered, extension] (const juce::File& chosen)
    {
        if (auto* alive = self.get())
            alive->saveRenderedAudioTo (rendered, chosen, extension);
    });
}

bool AudioExportCommands::saveRenderedAudioTo (const juce::File& rendered, const juce::File& chosen, const juce::String& extension)
{
    // An empty choice returns before the settings are touched and without a message.
    if (chosen == juce::File())
        return false;

    // Remembered before the copy, so the folder is kept even when saving fails. The audio chooser
    // starts from this same MIDI directory setting.
    UserSettings::instance().setMidiDirectory (chosen);
    juce::String whyFailed;
    if (saveFileViaTemporary (rendered, fileToWriteForChoice (chosen, extension), &whyFailed))
        return true;

    messages.warn (kSaveAudioTitle, withReason (kSaveFailed, whyFailed));
    return false;
}
