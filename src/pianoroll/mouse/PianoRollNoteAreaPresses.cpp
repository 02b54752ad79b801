// Mouse handling: the note-area checks that come before the tool switch and hold for several tools:
// presses outside the playable rows or before bar 1, the Pencil's transform boxes and its move of the
// whole selection, the pitch handles reachable with Alt, pitch points added with the Add Pitch Points
// modifier, the selection's LFO and Chop buttons, the link badge of smart copies (unlinking them)
// and the smart copy made with Shift and the right button.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/paint/RollToolbarState.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kAddPitchPointsModifier = ModifierBinding::kAddPitchPoints;
constexpr int kHighlightSelectModifier = ModifierBinding::kHighlightSelect;
constexpr int kOutsideHintMs = 4000;
constexpr double kInsertedNoteLength = 0.03125;
constexpr float kEndZoneFraction = 0.15f, kMinEndZone = 3.0f, kMaxEndZone = 6.0f;
constexpr double kEndZoneBeyondCurve = 0.02, kLastPointNearEnd = 0.95;
} // namespace

bool PianoRollEditor::isYOutsideKeyRange (float y) const noexcept
{
    const float row = (y - static_cast<float> (headerHeight)) / getKeyHeight() + scrollKey;
    return row < 0.0f || row >= 128.0f;
}

bool PianoRollEditor::pressNoteAreaBeforeTools (const juce::MouseEvent& e)
{
    const auto p = pressPointOf (e);

    if (pressOutsideTheRows (p))
        return true;

    if (tool == PianoRollTool::pencil && ! p.right() && pressPencilBoxes (p))
        return true;

    if (pressAltPitchHandle (p) || pressAddPitchPoint (p) || pressSelectionButtons (p) || pressLinkBadge (p)
        || pressSmartCopy (p))
        return true;

    return false;
}

bool PianoRollEditor::pressOutsideTheRows (const PressPoint& p)
{
    const bool beforeBarOne = xToBeat (p.x) < 0.0;

    if (! beforeBarOne && ! isYOutsideKeyRange (p.y))
        return false;

    showStatusText (beforeBarOne ? "Before bar 1 - the song starts at the bright line"
                                 : "Past the end of the keyboard - no notes out here",
                    kOutsideHintMs);
    repaint();
    return true;
}

bool PianoRollEditor::pressPencilBoxes (const PressPoint& p)
{
    if (transformBoxVisible)
    {
        if (const int handle = hitTestNoteBoxHandle (p.x, p.y); handle >= 0)
        {
            startNoteBoxDrag (handle);
            return true;
        }
    }

    if (selectedPoints.size() >= 3)
    {
        if (const int handle = hitTestPointBoxHandle (p.x, p.y); handle >= 0)
        {
            startPointBoxDrag (handle);
            return true;
        }
    }

    if (! transformBoxVisible)
        return false;

    const int noteId = hitTestNote (p.x, p.y, false, false);
    const NoteData* pressed = findLocalNote (noteId);

    if (pressed == nullptr || ! isNoteSelected (noteId))
    {
        transformBoxVisible = false;
        return false;
    }

    // The end of a selected note still resizes it.
    if (isOnSelectedNoteEndZone (p))
        return false;

    sequence->holdUndoSnapshot();
    boxMoveActive = true;
    boxMovePressPos = p.position();
    boxMoveStartNotes.clear();

    // A move carries every curve along unchanged, so only where each note sat is recorded.
    for (const auto& note : localNotes)
        if (selectedNoteIds.count (note.id) != 0)
            boxMoveStartNotes.emplace_hint (boxMoveStartNotes.end(), note.id,
                                            NoteTransformBox::Note { note.startBeat, note.lengthBeats, note.noteNumber, {} });

    auditionSelectionAt (p.x);
    boxMoveShiftAtPress = p.shift();
    boxMoved = false;
    boxMoveOffset = {};
    boxMoveAdded.clear();
    boxMoveRemoved.clear();
    primaryNoteId = noteId;
    setMouseCursor (moveCursor);

    if (selectedNoteIds.size() < 2)
    {
        const auto geo = getNoteGeometry (*pressed);
        const double fraction = geo.width > 0.0f ? std::clamp (static_cast<double> ((p.x - geo.x) / geo.width), 0.0, 1.0) : 0.0;
        auditionOnPreviewChannel (pressed->noteNumber, pitchWheelValueForNoteAt (noteId, fraction),
                                  [this] { previewExpressionDefaultsOnChannel16(); });
    }

    repaint();
    return true;
}

bool PianoRollEditor::isOnSelectedNoteEndZone (const PressPoint& p) const
{
    if (hitTestNoteEndBadge (p.x, p.y) >= 0)
        return true;

    // Past the last point of a curve counts only on the note under the press: the Pencil then
    // resizes that note, and a note elsewhere on the screen must not stop the move.
    const int pressed = hitTestNote (p.x, p.y, false, false);

    for (const auto& note : localNotes)
    {
        if (selectedNoteIds.count (note.id) == 0 || (! note.pitchPoints.empty() && note.id != pressed))
            continue;

        const auto geo = getNoteGeometry (note);

        if (note.pitchPoints.empty())
        {
            const float zone = std::max (kMinEndZone, std::min (kMaxEndZone, kEndZoneFraction * geo.width));

            if (std::abs (p.x - geo.right) <= zone && geo.rowTop <= p.y && p.y <= geo.rowTop + geo.keyHeight)
                return true;

            continue;
        }

        double last = 0.0;

        for (const auto& point : note.pitchPoints)
            last = std::max (last, point.time);

        if (geo.width > 0.0f && (p.x - geo.x) / geo.width > last + kEndZoneBeyondCurve && last < kLastPointNearEnd)
            return true;
    }

    return false;
}

bool PianoRollEditor::pressAltPitchHandle (const PressPoint& p)
{
    const bool modifierHeld = p.alt() || ShortcutRegistry::instance().isModifierHeld (kAddPitchPointsModifier, p.mods);

    if (! modifierHeld || p.right() || p.middle() || curveLayer != 0)
        return false;

    for (const auto& note : localNotes)
    {
        bool incoming = false;
        const int index = hitTestPitchPointHandle (note.id, p.x, p.y, incoming);

        if (index < 0)
            continue;

        grabPitchPointHandle ({ note.id, index, incoming }, true, p);
        return true;
    }

    return false;
}

bool PianoRollEditor::pressAddPitchPoint (const PressPoint& p)
{
    const auto& shortcuts = ShortcutRegistry::instance();

    if (tool != PianoRollTool::pencil || curveLayer != 0 || p.right() || ! shortcuts.isModifierHeld (kAddPitchPointsModifier, p.mods)
        || shortcuts.isModifierHeld (kHighlightSelectModifier, p.mods) || hitTestNote (p.x, p.y, false, false) >= 0)
        return false;

    if (hitTestPitchPoint (p.x, p.y).first >= 0 || hitTestAnySegment (p.x, p.y).first >= 0 || hitTestAnyNoteHandle (p.x, p.y))
        return false;

    double beat = std::max (0.0, xToBeat (p.x));

    if (! p.shift())
        beat = snapBeat (beat, false);

    const NoteData* primary = findLocalNote (primaryNoteId);

    if (primary == nullptr)
    {
        const double pitch = usesPitchDivision() ? snapPitchToDivision (yToFractionalPitch (p.y))
                                                 : static_cast<double> (snapPitchToScale (yToPitch (p.y)));
        const int number = std::clamp (static_cast<int> (std::lround (pitch)), 0, 127);
        sequence->holdUndoSnapshot();
        const int noteId = sequence->addNoteAt (number, beat, kInsertedNoteLength);

        if (usesPitchDivision())
            sequence->setNoteMicroPitch (noteId, pitch - number);

        applyExpressionDefaultsToNote (noteId);
        applyCurrentDesignToNote (noteId);
        applyKeyColourToNote (noteId, number);
        retuneNote (noteId);
        primaryNoteId = noteId;
        sequence->insertPitchPoint (noteId, 0.0, 0.0);
        syncNotesFromModel();
        repaint();
        return true;
    }

    const NoteData note = *primary;
    const double offset = pitchPointOffsetAt (note, p.y, p.ctrl());
    sequence->holdUndoSnapshot();

    if (note.startBeat + note.lengthBeats < beat)
        sequence->setNoteLength (note.id, beat - note.startBeat);

    const double length = std::max (note.lengthBeats, beat - note.startBeat);
    const double t = length > 0.0 ? std::clamp ((beat - note.startBeat) / length, 0.0, 1.0) : 0.0;
    insertPitchPoint (note.id, t, offset);

    if (tuneSnapOn)
        retuneNote (note.id);

    syncNotesFromModel();

    int nearest = -1;

    if (const NoteData* updated = findLocalNote (note.id))
        for (size_t i = 0; i < updated->pitchPoints.size(); ++i)
            if (nearest < 0 || std::abs (updated->pitchPoints[i].time - t) < std::abs (updated->pitchPoints[(size_t) nearest].time - t))
                nearest = static_cast<int> (i);

    selectedSegments.clear();
    selectedPoints.clear();

    if (nearest >= 0)
        selectedPoints.insert ({ note.id, nearest });

    pointInsertDragActive = true;
    pointInsertNoteId = note.id;
    pointInsertTime = t;
    pointInsertIndex = nearest;
    repaint();
    return true;
}

bool PianoRollEditor::pressSelectionButtons (const PressPoint& p)
{
    const bool onLfo = ! toolbarState->selectionLfoButtonBounds.isEmpty() && toolbarState->selectionLfoButtonBounds.contains (p.position());
    const bool onChop = ! onLfo && ! toolbarState->selectionChopButtonBounds.isEmpty() && toolbarState->selectionChopButtonBounds.contains (p.position());

    if (! onLfo && ! onChop)
        return false;

    if (! selectedSegments.empty())
    {
        const auto [noteId, segment] = *selectedSegments.begin();

        if (onLfo)
        {
            openPitchLfoDialog (noteId, segment, segment + 1);
        }
        else if (const NoteData* note = findLocalNote (noteId);
                 note != nullptr && segment + 1 < static_cast<int> (note->pitchPoints.size()))
        {
            primaryNoteId = noteId;
            selectedNoteIds = { noteId };
            showChopDialog (segment, segment + 1);
        }

        return true;
    }

    const NoteData* primary = findLocalNote (primaryNoteId);

    if (primary == nullptr)
        return true;

    if (onLfo)
    {
        sequence->ensurePitchStartPoint (primaryNoteId);
        syncNotesFromModel();
        openPitchLfoDialog (primaryNoteId, 0, 1);
        return true;
    }

    const int points = static_cast<int> (primary->pitchPoints.size());
    selectedNoteIds = { primaryNoteId };

    if (points >= 2)
        showChopDialog (0, points - 1);
    else
        showChopDialog (-1, -1);

    return true;
}

bool PianoRollEditor::pressLinkBadge (const PressPoint& p)
{
    if (p.right() || p.middle() || p.shift() || p.ctrl() || p.alt())
        return false;

    const int badgeNote = hitTestStackGroupBadge (p.x, p.y);

    if (badgeNote < 0)
        return false;

    std::set<int> candidates { badgeNote };

    if (isNoteSelected (badgeNote) || badgeNote == primaryNoteId)
    {
        candidates.insert (selectedNoteIds.begin(), selectedNoteIds.end());
        candidates.insert (primaryNoteId);
    }

    std::set<int> linked;

    for (const auto& note : localNotes)
        if (candidates.count (note.id) != 0 && note.stackGroup > 0)
            linked.insert (note.id);

    if (! linked.empty())
        askToUnlinkSmartCopies (linked);

    return true;
}

void PianoRollEditor::askToUnlinkSmartCopies (const std::set<int>& ids)
{
    const auto count = ids.size();
    const juce::String message = juce::String ((int) count)
                                 + (count == 1 ? " note will break free and become independent."
                                               : " notes will break free and become independent.");

    juce::Component::SafePointer<PianoRollEditor> safe (this);
    const auto answer = [safe, ids] (bool unlink)
    {
        if (safe != nullptr && unlink)
            safe->unlinkSmartCopies (ids);
    };

    if (unlinkQuestion != nullptr)
    {
        unlinkQuestion ("Unlink Smart Copies", message, answer);
        return;
    }

    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle ("Unlink Smart Copies")
                       .withMessage (message)
                       .withButton ("Unlink")
                       .withButton ("Cancel")
                       .withAssociatedComponent (this);
    juce::AlertWindow::showAsync (options, [answer] (int result) { answer (result == 1); });
}

void PianoRollEditor::unlinkSmartCopies (const std::set<int>& ids)
{
    sequence->pushUndoSnapshot();
    const auto notes = sequence->getNotes();
    std::map<int, int> membersLeft;   // group that loses a member -> members that stay in it

    for (const auto& note : notes)
        if (note.stackGroup > 0 && ids.count (note.id) != 0)
            membersLeft[note.stackGroup] = 0;

    for (const auto& note : notes)
        if (membersLeft.count (note.stackGroup) != 0 && ids.count (note.id) == 0)
            ++membersLeft[note.stackGroup];

    sequence->beginBatch();

    for (const auto& note : notes)
    {
        const auto remaining = membersLeft.find (note.stackGroup);
        const bool leaves = note.stackGroup > 0 && (ids.count (note.id) != 0 || (remaining != membersLeft.end() && remaining->second == 1));

        if (leaves)
        {
            NoteData freed = note;
            freed.stackGroup = 0;
            sequence->replaceNote (note.id, freed);
        }
    }

    sequence->endBatch();
    syncNotesFromModel();
    repaint();
}

bool PianoRollEditor::pressSmartCopy (const PressPoint& p)
{
    if (! p.shift() || ! p.right())
        return false;

    const int noteId = hitTestNote (p.x, p.y, false, false);
    const NoteData* found = findLocalNote (noteId);

    if (found == nullptr)
        return false;

    NoteData copy = *found;
    sequence->holdUndoSnapshot();
    copy.stackGroup = sequence->ensureStackGroup (noteId);
    const int copyId = sequence->addNote (copy);
    syncNotesFromModel();

    primaryNoteId = copyId;
    selectedNoteIds = { copyId };
    copy.id = copyId;
    startNoteMove (copy, p.position(), false);
    noteMoveOrigins = { { copyId, { copy.noteNumber, copy.startBeat } } };
    noteMoveMicroOrigins = { { copyId, copy.microPitch } };
    repaint();
    return true;
}
