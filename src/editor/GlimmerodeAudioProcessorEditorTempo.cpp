// Editor window: re-timing the sketch to the tempo it was really performed at, and the metronome's
// click-sound and volume popup.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/MetronomeVolumePopup.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "theme/GlassCallOutLookAndFeel.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace
{
constexpr double kStretchIdentityTolerance = 1.0e-9;
constexpr int kTempoHintMs = 6000;
constexpr int kStretchedMessageMs = 4000;

/** Scales a beat by k, never below beat 0. */
double scaledBeat (double beat, double k)
{
    return std::max (0.0, beat * k);
}

/** What a re-timing changes beside the notes and lanes: the trigger cues and the manual loop end,
    in the processor and in the roll's copy. Kept with the re-timing's undo step, so undo and redo
    move them together with the notes. */
class RetimedTimeline final : public UndoAttachment
{
public:
    RetimedTimeline (GlimmerodeAudioProcessor& p, PianoRollEditor* r)
        : processor (p), roll (r),
          cues (p.getTriggerCues()),
          processorLoopEnd (p.loopEndBeat.load (std::memory_order_acquire)),
          rollLoopEnd (r != nullptr ? r->playbackState.loopEndBeat : processorLoopEnd)
    {
    }

    std::shared_ptr<UndoAttachment> capture() const override
    {
        return std::make_shared<RetimedTimeline> (processor, roll.getComponent());
    }

    void restore() override
    {
        processor.getTriggerCues() = cues;
        processor.refreshTriggerSnapshots();
        processor.loopEndBeat.store (processorLoopEnd, std::memory_order_release);
        if (roll != nullptr)
        {
            roll->playbackState.loopEndBeat = rollLoopEnd;
            roll->repaint();
        }
    }

private:
    GlimmerodeAudioProcessor& processor;
    juce::Component::SafePointer<PianoRollEditor> roll;   // the editor may close before an undo
    std::vector<TriggerCue> cues;
    double processorLoopEnd, rollLoopEnd;
};
} // namespace

void GlimmerodeAudioProcessorEditor::applyTempoStretch (double recordedBpm, double performedBpm, bool setTempoToo)
{
    const double k = performedBpm / recordedBpm;
    if (std::abs (k - 1.0) < kStretchIdentityTolerance)
        return;

    auto& sequence = processorRef.getNoteSequence();
    sequence.pushUndoSnapshot (std::make_shared<RetimedTimeline> (processorRef, pianoRoll.get()));

    if (k > 0.0 && std::isfinite (k))
    {
        // Notes, their curve origins, lane points with their handles and lane LFO spans, in one
        // publication of each.
        sequence.scaleTimeAround (0.0, k);

        for (auto& cue : processorRef.getTriggerCues())
        {
            cue.startBeat = scaledBeat (cue.startBeat, k);
            if (cue.endBeat > 0.0)
                cue.endBeat = scaledBeat (cue.endBeat, k);
            if (cue.loopBack >= 0.0)
                cue.loopBack = scaledBeat (cue.loopBack, k);
            if (cue.loopDur > 0.0)
                cue.loopDur *= k;
        }

        const double loopEnd = processorRef.loopEndBeat.load (std::memory_order_acquire);
        if (loopEnd > 0.0)
            processorRef.loopEndBeat.exchange (scaledBeat (loopEnd, k), std::memory_order_acq_rel);
    }

    processorRef.refreshTriggerSnapshots();

    const double rollLoopEnd = pianoRoll->playbackState.loopEndBeat;
    if (rollLoopEnd > 0.0 && k > 0.0)
        pianoRoll->playbackState.loopEndBeat = scaledBeat (rollLoopEnd, k);

    if (setTempoToo)
    {
        if ((processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone))
        {
            processorRef.getOwnPlayHead().tempo.exchange (performedBpm, std::memory_order_acq_rel);
            bpmDisplay.linkedToDaw = false;
            bpmDisplay.manualBpm = performedBpm;
            bpmDisplay.repaint();
        }
        else
        {
            pianoRoll->showStatusText ("MIDI stretched - now set your DAW tempo to " + juce::String (performedBpm, 2), kTempoHintMs);
        }
    }

    pianoRoll->repaint();
    resized();
    // Inside a host with the tempo asked for, the DAW hint above stays: it is the step the user
    // still has to take, and the roll shows one status text at a time.
    if (! setTempoToo || (processorRef.wrapperType == juce::AudioProcessor::wrapperType_Standalone))
        pianoRoll->showStatusText ("Stretched " + juce::String (recordedBpm, 1) + " -> " + juce::String (performedBpm, 1) + " BPM",
                                  kStretchedMessageMs);
}

std::unique_ptr<MetronomeVolumePopup> GlimmerodeAudioProcessorEditor::makeMetronomePopup()
{
    const auto s = currentUiScaleFactor();
    auto popup = std::make_unique<MetronomeVolumePopup>();
    popup->tone = processorRef.metroSound.load (std::memory_order_acquire);
    popup->volume = juce::jlimit (0.0f, 2.0f, processorRef.metroVol.load (std::memory_order_acquire));
    popup->setSize ((int) (200.0f * s), (int) (76.0f * s));

    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    popup->onVolumeChanged = [safe] (float volume)
    {
        if (safe != nullptr)
            safe->processorRef.metroVol.exchange (volume, std::memory_order_acq_rel);
    };
    popup->onToneChanged = [safe] (int tone)
    {
        if (safe != nullptr)
            safe->processorRef.metroSound.exchange (tone, std::memory_order_acq_rel);
    };

    return popup;
}

void GlimmerodeAudioProcessorEditor::showMetronomePopup()
{
    if (callOutLook == nullptr)
        callOutLook = std::make_unique<GlassCallOutLookAndFeel>();

    // Inside the editor rather than on the desktop: a host keeps the box with the plug-in's window.
    const auto target = getLocalArea (&metronomeButton, metronomeButton.getLocalBounds());
    auto& box = juce::CallOutBox::launchAsynchronously (makeMetronomePopup(), target, this);
    box.setLookAndFeel (callOutLook.get());
    box.updatePosition (target, getLocalBounds());
    metronomeCallOut = &box;
}
