// Mouse handling: the Select and Perform tools' presses in the note grid. The Select tool grabs a
// handle of the transform box around the selected notes, moves the selection from one of its notes,
// or starts a selection box. The Perform tool plays the pitch under the mouse on the preview channel
// and, while the transport runs, starts a take; it also operates its small settings panel.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/PerformTake.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "pianoroll/mouse/RollPerformTake.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr juce::uint8 kPerformVelocity = 100;
constexpr float kSliderReachX = 2.0f, kSliderReachY = 4.0f;
} // namespace

void PianoRollEditor::startNoteBoxDrag (int handle)
{
    sequence->holdUndoSnapshot();
    noteTransformBoxDragging = true;
    noteBox.handle = handle;

    const auto bounds = getSelectedNotesBounds();
    noteBox.startBeat = bounds.beatMin;
    noteBox.endBeat = bounds.beatMax;
    noteBox.lowPitch = bounds.pitchMin;
    noteBox.highPitch = bounds.pitchMax;
    noteBox.notes.clear();

    for (const auto& note : localNotes)
        if (selectedNoteIds.count (note.id) != 0)
            noteBox.notes[note.id] = { note.startBeat, note.lengthBeats, note.noteNumber, note.pitchPoints };
}

void PianoRollEditor::startGroupDrag (const PressPoint& p, bool shiftAtPress)
{
    sequence->holdUndoSnapshot();
    groupDragActive = true;
    groupDragPressPos = p.position();
    groupDragOrigins.clear();

    for (const auto& note : localNotes)
        if (isNoteSelected (note.id))
            groupDragOrigins[note.id] = { note.noteNumber, note.startBeat };

    auditionSelectionAt (p.x);
    groupDragDuplicate = shiftAtPress;
    groupDragCopied = false;
    groupDragCopyIds.clear();
    laneShiftApplied = 0.0;
    lanePointsCaptured.clear();
    setDragMode (kDragNoteMove);
    setMouseCursor (moveCursor);
}

void PianoRollEditor::pressSelectTool (const PressPoint& p)
{
    if (const int handle = hitTestNoteBoxHandle (p.x, p.y); handle >= 0)
    {
        startNoteBoxDrag (handle);
        return;
    }

    const bool somethingSelected = primaryNoteId >= 0 || ! selectedNoteIds.empty();

    if (const int noteId = hitTestNote (p.x, p.y, false, false); somethingSelected && noteId >= 0 && isNoteSelected (noteId))
    {
        startGroupDrag (p, p.shift());
        return;
    }

    startSelectionBox (p);

    if (! p.shift())
    {
        selectedNoteIds.clear();
        selectedPoints.clear();
        selectedSegments.clear();
        primaryNoteId = -1;
    }

    repaint();
}

//==================================================================================================
void PianoRollEditor::pressPerformTool (const PressPoint& p)
{
    const auto at = p.position();
    const auto& panel = performTake->performPanelBounds;

    if (panel.toggle.contains (at))
    {
        performTake->performPanelOpen = ! performTake->performPanelOpen;
        repaint();
        return;
    }

    if (performTake->performPanelOpen && ! panel.panel.isEmpty())
    {
        if (! panel.panel.contains (at))
        {
            // Closing the panel does not cost the press: it plays at once.
            performTake->performPanelOpen = false;
            repaint();
        }
        else
        {
            auto& settings = UserSettings::instance();

            for (int mode = 0; mode < static_cast<int> (panel.modeButtons.size()); ++mode)
            {
                if (panel.modeButtons[(size_t) mode].contains (at))
                {
                    settings.setRecordSimplifyMode (mode);
                    repaint();
                    return;
                }
            }

            if (panel.captureLfosToggle.contains (at))
            {
                settings.setRecordCaptureLfos (! settings.getRecordCaptureLfos());
                repaint();
                return;
            }

            const auto grown = [] (juce::Rectangle<float> r) { return r.expanded (kSliderReachX, kSliderReachY); };
            performTake->recordSimplifySliderDragged2 = grown (panel.pitchSlider).contains (at)      ? RollPerformTake::kPitchStrengthSlider
                                 : grown (panel.expressionSlider).contains (at) ? RollPerformTake::kExpressionStrengthSlider
                                                                                : -1;

            if (performTake->recordSimplifySliderDragged2 < 0)
                return;

            const auto& slider = performTake->recordSimplifySliderDragged2 == RollPerformTake::kPitchStrengthSlider ? panel.pitchSlider : panel.expressionSlider;
            const float value = juce::jlimit (0.0f, 1.0f, (p.x - slider.getX()) / std::max (1.0f, slider.getWidth()));

            if (performTake->recordSimplifySliderDragged2 == RollPerformTake::kExpressionStrengthSlider)
                settings.setRecordSimplifyStrengthExpr (value, false);
            else
                settings.setRecordSimplifyStrength (value, false);

            repaint();
            return;
        }
    }

    const double pitch = PerformTake::lockedPitch (*this, fractionalPitchAt (p.y), p.ctrl());

    if (isPlaying.load (std::memory_order_acquire))
    {
        performTake->performTrail.clear();
        performTake->performTrail.push_back ({ playheadBeat.load (std::memory_order_acquire), pitch, performTake->performExpressionValue });
        performTake->performRecording = true;
    }
    else
    {
        // Held while the transport is stopped, it plays; the roll's tick starts the take as soon as
        // the transport runs.
        performTake->performNoteHeld = true;
        performTake->pitchPaintRequested = true;
    }

    // The Perform tool plays like an instrument: a firmer velocity, and no wheel or note-off first.
    if (processor != nullptr)
    {
        const int key = static_cast<int> (juce::jlimit (0L, 127L, std::lround (pitch)));
        queuePreview (juce::MidiMessage::noteOn (kPreviewChannel, key, kPerformVelocity));
        auditionNote = key;
    }

    startTimer (kTimerPeriodMs);
    repaint();
}
