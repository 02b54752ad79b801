// Editor window: what the header's buttons, the tempo display, the mixer panel and the roll's
// requests do.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "editor/ConfirmDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"

// Does nothing when the sequence has no step to take back. After a step the groove is loaded again
// from the sequence, because the roll would otherwise keep the one it had before the step.
void GlimmerodeAudioProcessorEditor::undo()
{
    auto& sequence = processorRef.getNoteSequence();

    if (! sequence.canUndo())
        return;

    sequence.undo();
    pianoRoll->loadGrooveFromSequence();
    repaint();
}

void GlimmerodeAudioProcessorEditor::redo()
{
    auto& sequence = processorRef.getNoteSequence();

    if (! sequence.canRedo())
        return;

    sequence.redo();
    pianoRoll->loadGrooveFromSequence();
    repaint();
}

void GlimmerodeAudioProcessorEditor::toggleFollow()
{
    // The earlier mode is not remembered: whichever one was active, two presses end in
    // followPlayhead.
    pianoRoll->setFollowMode (pianoRoll->playbackState.followMode != followOff ? followOff : followPlayhead);
    const int mode = pianoRoll->playbackState.followMode;
    // The button takes modes 1 to 3 as they are and anything else as 0, which layoutHeader() reads
    // as off.
    followButton.followMode = (mode >= 1 && mode <= 3) ? mode : 0;
    followButton.repaint();
}

void GlimmerodeAudioProcessorEditor::toggleReveal()
{
    pianoRoll->playbackState.revealOn = ! pianoRoll->playbackState.revealOn;
    revealButton.revealOn = pianoRoll->playbackState.revealOn;
    revealButton.repaint();
    pianoRoll->repaint();
}

void GlimmerodeAudioProcessorEditor::toggleMute()
{
    const bool muted = ! processorRef.outputMuted.load (std::memory_order_acquire);
    processorRef.outputMuted.exchange (muted, std::memory_order_acq_rel);
    // The button's flag is the inverse of the processor's, so a muted output gives soundOn false.
    soundButton.soundOn = ! muted;
    soundButton.repaint();
    pianoRoll->repaint();
}

void GlimmerodeAudioProcessorEditor::toggleMetronome()
{
    const bool on = ! processorRef.metronomeOn.load (std::memory_order_acquire);
    processorRef.metronomeOn.exchange (on, std::memory_order_acq_rel);
    metronomeButton.enabled = on;
    metronomeButton.repaint();
}

void GlimmerodeAudioProcessorEditor::setTempo (double bpm)
{
    processorRef.getOwnPlayHead().tempo.exchange (bpm, std::memory_order_acq_rel);
    // The tempo display's width depends on the digits shown, so a new tempo can move the whole
    // centre block of the header.
    resized();
}

// Stops when the plug-in's own playback is running, else starts it at the given beat. The beat
// plays no part in a stop.
void GlimmerodeAudioProcessorEditor::toggleLocalPlayback (double beat)
{
    auto& p = processorRef;

    if (p.internalPlaying.load (std::memory_order_acquire))
    {
        p.internalPlaying.exchange (false, std::memory_order_acq_rel);
        p.stopRequested.exchange (true, std::memory_order_acq_rel);
        pianoRoll->setCapturedLoopEndBeat (0.0);
        return;
    }

    // Asked only on the way to a start, so running playback can still be stopped when this check
    // would refuse.
    if (refusePlaybackWithoutAudio())
        return;

    // A take recorded from here on must not move the loop end under it.
    if (p.midiRecorder.midiRecordArmed.load (std::memory_order_acquire) || voiceRecordArmed)
        pianoRoll->setCapturedLoopEndBeat (pianoRoll->getLoopEndBeat());

    p.stopRequested.exchange (false, std::memory_order_acq_rel);
    p.internalPosition.exchange (beat, std::memory_order_acq_rel);
    p.internalStartedByTrigger.exchange (0, std::memory_order_acq_rel);
    p.localPassCount.exchange (0, std::memory_order_acq_rel);
    // Set last on purpose: a thread that reads true here with acquire order also sees the start
    // position, the cleared stop request and the zeroed pass count stored above.
    p.internalPlaying.exchange (true, std::memory_order_acq_rel);
}

void GlimmerodeAudioProcessorEditor::toggleMidiRecordArm()
{
    flipMidiRecordArm();

    // Armed from the button, the keys that play and record go to the roll at once.
    if (pianoRoll->isShowing())
        pianoRoll->grabKeyboardFocus();
}

// Flips the flag, the button and the roll together without touching the keyboard focus;
// toggleMidiRecordArm() adds the focus for presses of the button.
void GlimmerodeAudioProcessorEditor::flipMidiRecordArm()
{
    auto& armed = processorRef.midiRecorder.midiRecordArmed;
    const bool on = ! armed.load (std::memory_order_acquire);
    armed.exchange (on, std::memory_order_acq_rel);
    recordButton.armed = on;
    recordButton.repaint();
    if (pianoRoll != nullptr)
        pianoRoll->takeRecordArm();
}

void GlimmerodeAudioProcessorEditor::setMixerPanelOpen (bool open)
{
    auto& settings = UserSettings::instance();
    settings.mixerPanelOpen = open;
    settings.save();
    // Placed before it is shown, so that the panel does not appear first at its old bounds.
    layoutMixerPanel();
    mixerPanel.setVisible (open);

    // Opened under a roll panel's backdrop, the mixer shows under it until the panel closes.
    if (open && rollBackdropShown())
        placeMixerUnderBackdrop (true);
    else if (open)
        mixerPanel.toFront (false);

    mixerButton.repaint();
}

void GlimmerodeAudioProcessorEditor::confirmSwitchSynth()
{
    auto dialog = std::make_unique<ConfirmDialog> ("Switch Synth?", "Your current synth settings will be lost.", "Switch", 1, "Cancel");
    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    dialog->onResult = [safe] (bool confirmed)
    {
        if (safe == nullptr)
            return;

        auto& editor = *safe;
        // Dismissing comes before the test, so Cancel closes the card too. The dialog is destroyed
        // later from the message queue, which keeps this running callback and its captures alive.
        editor.dismissConfirmation();
        if (! confirmed)
            return;

        editor.unloadHostedPlugin();
        // With both flags false neither the built-in synth nor the sampler is selected, which
        // leaves the hosted plug-in page as the view to show.
        editor.processorRef.useBuiltInSynth.exchange (false, std::memory_order_acq_rel);
        editor.processorRef.useSamplerMode.exchange (false, std::memory_order_acq_rel);
        editor.showHostedPluginPage();
        editor.parameterStrip.setSynthInfo ({}, {}, 0);
        editor.synthTabButton.setLabel ("Synth");
        editor.resized();
        editor.repaint();
    };
    showConfirmation (std::move (dialog));
}

void GlimmerodeAudioProcessorEditor::openStretchPanel()
{
    if (! pianoRoll->isVisible())
        setActiveTab (Tab::pianoRoll);

    juce::Component::SafePointer<GlimmerodeAudioProcessorEditor> safe (this);
    // Set anew at each opening, replacing the callback before it. The safe pointer covers an
    // answer that comes after the editor has gone.
    pianoRoll->onStretchMidi = [safe] (double recordedBpm, double performedBpm, bool setTempoToo)
    {
        if (safe != nullptr)
            safe->applyTempoStretch (recordedBpm, performedBpm, setTempoToo);
    };
    pianoRoll->openStretchPanel (processorRef.getOwnPlayHead().tempo.load (std::memory_order_acquire));
}

void GlimmerodeAudioProcessorEditor::showParameterLane (int index, const juce::String& name)
{
    setActiveTab (Tab::pianoRoll);
    pianoRoll->ensureParameterLane (index, name);
}
