// Editor window: the tick. It hands the audio thread's leftovers back, polls the diagnostic
// markers once a second, and keeps the header widgets and the status bar in step with the
// processor and the roll.
#include "editor/GlimmerodeAudioProcessorEditor.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/DiagnosticLog.h"

namespace
{
constexpr float kPulseStep = 0.25f;
constexpr double kWholeTempoTolerance = 0.0005;
constexpr float kAudibleOn = 0.004f;
constexpr float kAudibleHold = 0.0008f;

bool hasFraction (double bpm)
{
    return std::abs (bpm - std::round (bpm)) > kWholeTempoTolerance;
}
} // namespace

void GlimmerodeAudioProcessorEditor::timerCallback()
{
    auto& p = processorRef;

    // Work the audio thread hands back: learned cue keys first, then the trigger snapshots it no
    // longer reads, hosted-parameter values that arrived off the message thread, and retired notes.
    p.applyLearnedTriggerNote();
    p.releaseRetiredTriggerCues();
    p.releaseRetiredTriggerModRoutes();
    p.applyPendingHostedParameters();
    p.getNoteSequence().housekeep();
    pollVoiceState();

    // The Desktop marker files are looked for once a second, not on every tick.
    const auto now = juce::Time::getMillisecondCounter();
    if (lastLogPollMs == 0 || now - lastLogPollMs >= kLogPollIntervalMs)
    {
        lastLogPollMs = now;
        pollMpeRecordLogMarkers (DiagnosticLog::instance());
        DiagnosticLog::instance().flush();
    }

    auto& sequence = p.getNoteSequence();
    for (auto [button, enabled] : { std::pair<UndoRedoButton*, bool> { &undoButton, sequence.canUndo() },
                                    std::pair<UndoRedoButton*, bool> { &redoButton, sequence.canRedo() } })
    {
        if (button->enabled != enabled)
        {
            button->enabled = enabled;
            button->repaint();
        }
    }

    const bool armed = p.midiRecorder.midiRecordArmed.load (std::memory_order_acquire);
    const bool live = armed && p.hostPlaying.load (std::memory_order_acquire);
    if (recordButton.recordingLive != live || recordButton.armed != armed)
    {
        recordButton.recordingLive = live;
        recordButton.armed = armed;
        recordButton.repaint();
    }
    if (live)
    {
        recordButton.pulsePhase = std::fmod (recordButton.pulsePhase + kPulseStep, juce::MathConstants<float>::twoPi);
        recordButton.repaint();
    }

    const bool pitchWheel = p.midiOutputMode.load (std::memory_order_acquire) == 1;
    const int range = pitchWheel ? p.monoBendRange.load (std::memory_order_acquire) : p.mpePitchBendRange.load (std::memory_order_acquire);
    const int manager = p.mpeWheelEnabled.load (std::memory_order_acquire) ? p.mpeManagerBendRange.load (std::memory_order_acquire) : 0;
    if (outputModePill.isPitchWheel != pitchWheel || outputModePill.bendRange != range || outputModePill.managerBendRange != manager)
    {
        outputModePill.isPitchWheel = pitchWheel;
        outputModePill.bendRange = range;
        outputModePill.managerBendRange = manager;
        outputModePill.repaint();
        resized();
    }

    const double tempo = p.getOwnPlayHead().tempo.load (std::memory_order_acquire);
    if (tempo > 0.0 && bpmDisplay.linkedToDaw && tempo != bpmDisplay.dawBpm)
    {
        const bool relayout = hasFraction (tempo) != hasFraction (bpmDisplay.dawBpm);
        bpmDisplay.dawBpm = tempo;
        bpmDisplay.repaint();
        if (relayout)
            resized();
    }

    const int follow = pianoRoll.getFollowMode();
    const int shownFollow = (follow >= 1 && follow <= 3) ? follow : 0;
    if (followButton.followMode != shownFollow)
    {
        followButton.followMode = shownFollow;
        followButton.repaint();
    }
    if (revealButton.revealOn != pianoRoll.isRevealOn())
    {
        revealButton.revealOn = pianoRoll.isRevealOn();
        revealButton.repaint();
    }

    if (activeTab != Tab::pianoRoll)
    {
        statusBar.clearMessage();
    }
    else
    {
        const juce::Image* icon = nullptr;
        const auto hint = pianoRoll.getStatusHint (icon);
        statusBar.showMessage ({}, hint, icon != nullptr ? *icon : juce::Image());
    }
    statusBar.advanceFade();
    statusBar.setVisible (activeTab == Tab::pianoRoll && routingDialog == nullptr && modeOnboardingDialog == nullptr
                          && audioExport.getExportSettingsModal() == nullptr && audioExport.getAudioRenderModal() == nullptr);

    const bool playing = p.effectivePlaying.load (std::memory_order_acquire);
    pianoRoll.isPlaying.store (playing, std::memory_order_release);
    pianoRoll.playheadBeat.store (p.internalPosition.load (std::memory_order_acquire), std::memory_order_release);
    if (playButton.playing != playing)
    {
        playButton.playing = playing;
        playButton.repaint();
    }

    const bool soundOn = ! p.outputMuted.load (std::memory_order_acquire);
    const float level = p.outputMeters.outputPeak.load (std::memory_order_acquire);
    const bool audible = soundButton.audible ? level > kAudibleHold : level > kAudibleOn;
    if (soundButton.soundOn != soundOn || soundButton.audible != audible)
    {
        soundButton.soundOn = soundOn;
        soundButton.audible = audible;
        soundButton.repaint();
    }

    // The roll copies the notes itself when it paints; it only needs a repaint once they moved.
    const auto version = sequence.getNotesVersion();
    if (version != lastSeenNotesVersion)
    {
        lastSeenNotesVersion = version;
        pianoRoll.repaint();
    }
}
