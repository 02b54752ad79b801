// Core: what the editor window asks of the roll (playback toggle, the status-bar hint).
#include "pianoroll/core/PianoRollEditor.h"

#include "pianoroll/core/PianoRollToolHints.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"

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

    if (countIn.active)
    {
        countIn = {};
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
    double start = timeRangeShown && timeRangeStart < timeRangeEnd ? timeRangeStart : markerBeat;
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
    countIn.active = true;
    countIn.startBeat = startBeat;
    countIn.forHost = forHost;
    countIn.beatMs = (4.0 / timeSigDenominator) * 60000.0 / bpm;
    countIn.beatsLeft = std::max (0, timeSigNumerator - 1);
    countIn.nextClickMs = now + (std::int64_t) countIn.beatMs;

    if (processor != nullptr)
        processor->metronome.downbeatClickVoice.start (0);

    startTimer (kTimerPeriodMs);
    repaint();
}

juce::String PianoRollEditor::getStatusHint (const juce::Image*& icon)
{
    icon = nullptr;

    if (statusText.isNotEmpty())
    {
        if (juce::Time::getMillisecondCounter() < statusUntilMs)
            return statusText;
        statusText.clear();
    }

    if (hoverHint.isNotEmpty())
        return hoverHint;

    if (itemHint.isNotEmpty())
        return itemHint;

    ToolHintState state { stamp->stampChordFamily, stamp->getCurrentChord().name };
    state.performRecording = performRecording;
    state.performTarget = performExpressionTarget;
    state.performValue = performExpressionValue;
    return toolHint (tool, ToolHintPlace::statusBar, state);
}
