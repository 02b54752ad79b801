// Core: what the editor window asks of the roll (playback toggle, the status-bar hint).
#include "pianoroll/core/PianoRollEditor.h"

#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/ShortcutRegistry.h"
#include "settings/UserSettings.h"

namespace
{
constexpr double kDefaultCountInBpm = 120.0;

juce::String keyed (ShortcutAction action, const char* rest)
{
    return "(" + ShortcutRegistry::instance().getKeyLabel (action) + ") " + rest;
}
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

    const bool dragErase = UserSettings::instance().getRightClickMode() == 0;

    switch (tool)
    {
        case PianoRollTool::pencil:
            return keyed (ShortcutAction::toolPencil, dragErase
                              ? "Pencil  |  LClick: Draw  |  Shift+Drag: Set length  |  Shift+Click: Place pts  |  RDrag: Erase  |  Esc: Stop all notes"
                              : "Pencil  |  LClick: Draw  |  Shift+Drag: Set length  |  Shift+Click: Place pts  |  RClick: Erase  |  Esc: Stop all notes");
        case PianoRollTool::point:
            return keyed (ShortcutAction::toolPoint, "Point  |  DblClick: Add pt  |  Shift: XY snap  |  Drag: Highlight  |  RClick: Menu");
        case PianoRollTool::select:
            return keyed (ShortcutAction::toolSelect, "Select  |  Drag: Select  |  Shift: Add  |  Ctrl+A: All  |  Del: Delete");
        case PianoRollTool::cut:
            return keyed (ShortcutAction::toolCut, "Cut  |  Drag: Slice  |  Shift: Snap  |  Alt: Free");
        case PianoRollTool::brush:
            return keyed (ShortcutAction::toolBrush, "Brush  |  Click+Drag: Paint pitch curve  |  +RClick: Lock to note  |  Ctrl+Q: Simplify");
        case PianoRollTool::stamp:
            return keyed (ShortcutAction::toolStamp, "Stamp  |  Click: Place");
        case PianoRollTool::perform:
            return "Perform  |  Press Play, then click+drag to record sliding pitch";
        case PianoRollTool::camera:
            return "Camera  |  Click: Add pt  |  Drag: Move  |  RClick: Delete";
    }

    return "(V) Pencil  |  LClick: Draw  |  DblClick note: Pitch pt  |  Shift+Click: Place pts  |  Space: Play  |  Esc: Stop all notes";
}
