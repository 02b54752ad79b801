// Mouse handling: the Select and Perform tools' presses in the note grid. The Select tool grabs a
// handle of the transform box around the selected notes, moves the selection from one of its notes,
// or starts a selection box. The Perform tool plays the pitch under the mouse on the preview channel
// and, while the transport runs, starts a take; it also operates its small settings panel.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

#include "model/NoteSequence.h"
#include "pianoroll/core/PerformTake.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "settings/UserSettings.h"
#include "pianoroll/mouse/RollPerformTake.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/mouse/RollGesture.h"

#include <algorithm>
#include <cmath>
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteQueries.h"
#include "pianoroll/mouse/RollHitTestSteps.h"

namespace
{
// The preview note is sent on the processor's own preview channel, so this alias must follow the
// processor's constant.
constexpr int kPreviewChannel = GlimmerodeAudioProcessor::kPreviewChannel;
constexpr juce::uint8 kPerformVelocity = 100;
// Extra reach in pixels on each side of a slider, so a press just beside it still grabs it. A
// slider 100 wide accepts presses over 104.
constexpr float kSliderReachX = 2.0f, kSliderReachY = 4.0f;
} // namespace

// Records where the box and its notes stand when the handle is grabbed. The notes are stored by id
// with start, length, pitch and pitch points, so the originals stay available while the notes
// themselves change.
void RollMouseHandlers::startNoteBoxDrag (int handle)
{
    roll.sequence->holdUndoSnapshot();
    roll.gesture->noteTransformBoxDragging = true;
    roll.gesture->noteBox.handle = handle;

    const auto bounds = RollNoteQueries { roll }.getSelectedNotesBounds();
    roll.gesture->noteBox.startBeat = bounds.beatMin;
    roll.gesture->noteBox.endBeat = bounds.beatMax;
    roll.gesture->noteBox.lowPitch = bounds.pitchMin;
    roll.gesture->noteBox.highPitch = bounds.pitchMax;
    // The map is filled by id, so entries of an earlier drag would stay in it if it were not
    // emptied first.
    roll.gesture->noteBox.notes.clear();

    for (const auto& note : roll.localNotes)
        if (roll.noteSelection.selectedNoteIds.count (note.id) != 0)
            roll.gesture->noteBox.notes[note.id] = { note.startBeat, note.lengthBeats, note.noteNumber, note.pitchPoints };
}

// Starts moving the selected notes from the press position. Each note's pitch and start beat are
// kept as its origin, and the remaining gesture fields are reset so that nothing carries over from
// the previous drag.
void RollMouseHandlers::startGroupDrag (const PressPoint& p, bool shiftAtPress)
{
    roll.sequence->holdUndoSnapshot();
    roll.gesture->groupDragActive = true;
    roll.gesture->groupDragPressPos = p.position();
    roll.gesture->groupDragOrigins.clear();

    for (const auto& note : roll.localNotes)
        if (RollNoteQueries { roll }.isNoteSelected (note.id))
            roll.gesture->groupDragOrigins[note.id] = { note.noteNumber, note.startBeat };

    RollAuditions { roll }.previewSelectedNotesAt (p.x);
    // Shift is stored as it was at the press. No copies exist yet, so the copied flag and the list
    // of copy ids start out empty.
    roll.gesture->groupDragDuplicate = shiftAtPress;
    roll.gesture->groupDragCopied = false;
    roll.gesture->groupDragCopyIds.clear();
    roll.gesture->laneShiftApplied = 0.0;
    roll.gesture->lanePointsCaptured.clear();
    RollMouseHandlers { roll }.setDragMode (kDragNoteMove);
    roll.setMouseCursor (roll.cursors->moveCursor);
}

// Tries the targets in order of priority: a box handle, then a selected note, then empty space. A
// handle lying over a note therefore wins, and a press on a note that is not selected starts a
// selection box instead of a move.
void RollMouseHandlers::pressSelectTool (const PressPoint& p)
{
    if (const int handle = RollHitTestSteps { roll }.hitTestNoteBoxHandle (p.x, p.y); handle >= 0)
    {
        startNoteBoxDrag (handle);
        return;
    }

    const bool somethingSelected = roll.noteSelection.primaryNoteId >= 0 || ! roll.noteSelection.selectedNoteIds.empty();

    if (const int noteId = RollHitTestSteps { roll }.hitTestNote (p.x, p.y, false, false); somethingSelected && noteId >= 0 && RollNoteQueries { roll }.isNoteSelected (noteId))
    {
        RollMouseHandlers { roll }.startGroupDrag (p, p.shift());
        return;
    }

    startSelectionBox (p);

    // Without shift the old selection is dropped, including its points and segments, which would
    // otherwise stay selected without their notes. With shift it is kept beside the new box.
    if (! p.shift())
    {
        roll.noteSelection.selectedNoteIds.clear();
        roll.noteSelection.selectedPoints.clear();
        roll.noteSelection.selectedSegments.clear();
        roll.noteSelection.primaryNoteId = -1;
    }

    roll.repaint();
}

//==================================================================================================
void RollMouseHandlers::pressPerformTool (const PressPoint& p)
{
    const auto at = p.position();
    const auto& panel = roll.performTake->performPanelBounds;

    // The toggle is tested before the panel and the grid, so it works with the panel open or
    // closed and never sounds a note.
    if (panel.toggle.contains (at))
    {
        roll.performTake->performPanelOpen = ! roll.performTake->performPanelOpen;
        roll.repaint();
        return;
    }

    // An open panel whose bounds are still empty cannot be pressed; the press then goes on to play
    // a note.
    if (roll.performTake->performPanelOpen && ! panel.panel.isEmpty())
    {
        if (! panel.panel.contains (at))
        {
            // Closing the panel does not cost the press: it plays at once.
            roll.performTake->performPanelOpen = false;
            roll.repaint();
        }
        else
        {
            auto& settings = UserSettings::instance();

            for (int mode = 0; mode < static_cast<int> (panel.modeButtons.size()); ++mode)
            {
                if (panel.modeButtons[(size_t) mode].contains (at))
                {
                    settings.setRecordSimplifyMode (mode);
                    roll.repaint();
                    return;
                }
            }

            if (panel.captureLfosToggle.contains (at))
            {
                settings.setRecordCaptureLfos (! settings.getRecordCaptureLfos());
                roll.repaint();
                return;
            }

            // Both sliders are tested with the enlarged area. If the two areas overlap, the pitch
            // slider wins because it is tested first; -1 means neither was hit.
            const auto grown = [] (juce::Rectangle<float> r) { return r.expanded (kSliderReachX, kSliderReachY); };
            roll.performTake->recordSimplifySliderDragged2 = grown (panel.pitchSlider).contains (at)      ? RollPerformTake::kPitchStrengthSlider
                                 : grown (panel.expressionSlider).contains (at) ? RollPerformTake::kExpressionStrengthSlider
                                                                                : -1;

            // A press on a blank part of the panel ends here, so it does not play the pitch that
            // lies underneath.
            if (roll.performTake->recordSimplifySliderDragged2 < 0)
                return;

            const auto& slider = roll.performTake->recordSimplifySliderDragged2 == RollPerformTake::kPitchStrengthSlider ? panel.pitchSlider : panel.expressionSlider;
            // The value comes from the slider's real bounds, not the enlarged ones, so it has to
            // be clamped. For a slider at x 50 and 100 wide, a press at 80 gives 0.3 and one at 49
            // gives -0.01, which becomes 0. The minimum width of 1 prevents a division by zero.
            const float value = juce::jlimit (0.0f, 1.0f, (p.x - slider.getX()) / std::max (1.0f, slider.getWidth()));

            if (roll.performTake->recordSimplifySliderDragged2 == RollPerformTake::kExpressionStrengthSlider)
                settings.setRecordSimplifyStrengthExpr (value, false);
            else
                settings.setRecordSimplifyStrength (value, false);

            roll.repaint();
            return;
        }
    }

    // The pitch stays fractional here and goes into the trail unrounded; only the preview note
    // below is rounded to a key.
    const double pitch = PerformTake::lockedPitch (roll, RollCoordinateSteps { roll }.fractionalPitchAt (p.y), p.ctrl());

    if (roll.isPlaying.load (std::memory_order_acquire))
    {
        // The trail must hold this take's points only. Its first point pairs the current playhead
        // beat with the pressed pitch and the current expression value.
        roll.performTake->pitchPaintTrail.clear();
        roll.performTake->pitchPaintTrail.push_back ({ roll.playheadBeat.load (std::memory_order_acquire), pitch, roll.performTake->performExpressionValue });
        roll.performTake->pitchPainting = true;
    }
    else
    {
        // Held while the transport is stopped, it plays; the roll's tick starts the take as soon as
        // the transport runs.
        roll.performTake->performNoteHeld = true;
        roll.performTake->pitchPaintRequested = true;
    }

    // The Perform tool plays like an instrument: a firmer velocity, and no wheel or note-off first.
    if (roll.processor != nullptr)
    {
        // MIDI keys are whole numbers from 0 to 127. A pitch of 60.4 plays key 60 and 60.5 plays
        // 61; a press beyond the range plays the nearest end.
        const int key = static_cast<int> (juce::jlimit (0L, 127L, std::lround (pitch)));
        RollAuditions { roll }.queuePreview (juce::MidiMessage::noteOn (kPreviewChannel, key, kPerformVelocity));
        // The key is remembered only when a note-on was queued, so without a processor the field
        // keeps its earlier value.
        roll.gesture->auditionNote = key;
    }

    roll.startTimer (PianoRollEditor::kTimerPeriodMs);
    roll.repaint();
}
