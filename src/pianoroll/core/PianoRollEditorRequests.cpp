// Core: what the editor window asks of the roll (playback toggle, the status-bar hint).
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/core/PianoRollToolHints.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollTickState.h"

namespace
{
constexpr double kDefaultCountInBpm = 120.0;
} // namespace

void PianoRollEditor::togglePlayback()
{
    if (processor != nullptr && ! processor->outputEnabled.load (std::memory_order_acquire))
    {
        toastOutputDisabled();
        return;
    }

    if (processor != nullptr && processor->internalPlaying.load (std::memory_order_acquire))
    {
        if (onTogglePlayback)
            onTogglePlayback (0.0);
        return;
    }

    if (tickState->countIn.active)
    {
        tickState->countIn = {};
        repaint();
        return;
    }

    if (isCountInWanted())
        startCountIn (getPlaybackStartBeat(), false);
    else if (onTogglePlayback)
        onTogglePlayback (getPlaybackStartBeat());
}

double PianoRollEditor::getPlaybackStartBeat() const
{
    double start = toolbarState->timeRangeShown && toolbarState->timeRangeStart < toolbarState->timeRangeEnd ? toolbarState->timeRangeStart : markerBeat;
    const double offset = UserSettings::instance().followOffset;

    if (followMode != followOff && offset > 0.0)
        start = std::max (0.0, start - offset);

    return start;
}

bool PianoRollEditor::isCountInWanted() const
{
    if (tool == PianoRollTool::perform)
        return true;

    return processor != nullptr && processor->midiRecorder.midiRecordArmed.load (std::memory_order_acquire)
        && UserSettings::instance().getRecordCountIn();
}

void PianoRollEditor::startCountIn (double startBeat, bool forHost)
{
    double bpm = processor != nullptr ? processor->getOwnPlayHead().tempo.load (std::memory_order_acquire) : 0.0;
    if (! (bpm > 0.0))
        bpm = kDefaultCountInBpm;

    const auto now = tickClocks.wallMs ? tickClocks.wallMs() : juce::Time::currentTimeMillis();
    tickState->countIn.active = true;
    tickState->countIn.startBeat = startBeat;
    tickState->countIn.forHost = forHost;
    tickState->countIn.beatMs = (4.0 / timeSigDenominator) * 60000.0 / bpm;
    tickState->countIn.beatsLeft = std::max (0, timeSigNumerator - 1);
    tickState->countIn.nextClickMs = now + (std::int64_t) tickState->countIn.beatMs;

    if (processor != nullptr)
        processor->metronome.downbeatClickVoice.start (0);

    startTimer (kTimerPeriodMs);
    repaint();
}

juce::String PianoRollEditor::getStatusHint (const juce::Image*& icon)
{
    icon = nullptr;

    if (hoverHints->statusText.isNotEmpty())
    {
        if (juce::Time::getMillisecondCounter() < hoverHints->statusUntilMs)
            return hoverHints->statusText;
        hoverHints->statusText.clear();
    }

    if (hoverHints->hoverHint.isNotEmpty())
        return hoverHints->hoverHint;

    if (hoverHints->itemHint.isNotEmpty())
        return hoverHints->itemHint;

    ToolHintState state { stamp->stampChordFamily, stamp->getCurrentChord().name };
    state.performRecording = performTake->performRecording;
    state.performTarget = performTake->performExpressionTarget;
    state.performValue = performTake->performExpressionValue;
    return toolHint (tool, ToolHintPlace::statusBar, state);
}
