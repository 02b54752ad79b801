// Mouse handling: the note-area checks that come before the tool switch and hold for several tools:
// presses outside the playable rows or before bar 1, the pitch handles reachable with Alt, the link
// badge of smart copies (unlinking them) and the smart copy made with Shift and the right button.
#include "pianoroll/core/PianoRollEditor.h"

#include "model/NoteSequence.h"
#include "settings/ShortcutRegistry.h"

namespace
{
constexpr int kAddPitchPointsModifier = 1;
constexpr int kOutsideHintMs = 4000;
} // namespace

bool PianoRollEditor::isOutsideKeyRange (float y) const noexcept
{
    const float row = (y - static_cast<float> (headerHeight)) / getKeyHeight() + scrollKey;
    return row < 0.0f || row >= 128.0f;
}

bool PianoRollEditor::pressNoteAreaBeforeTools (const juce::MouseEvent& e)
{
    const auto p = pressPointOf (e);

    if (pressOutsideTheRows (p) || pressAltPitchHandle (p) || pressLinkBadge (p) || pressSmartCopy (p))
        return true;

    return false;
}

bool PianoRollEditor::pressOutsideTheRows (const PressPoint& p)
{
    const bool beforeBarOne = xToBeat (p.x) < 0.0;

    if (! beforeBarOne && ! isOutsideKeyRange (p.y))
        return false;

    showStatusText (beforeBarOne ? "Before bar 1 - the song starts at the bright line"
                                 : "Past the end of the keyboard - no notes out here",
                    kOutsideHintMs);
    repaint();
    return true;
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
    sequence->pushUndoSnapshot();
    copy.stackGroup = sequence->ensureStackGroup (noteId);
    const int copyId = sequence->addNote (copy);
    syncNotesFromModel();

    primaryNoteId = copyId;
    selectedNoteIds = { copyId };
    noteMoveActive = true;
    noteMovePrimary = copyId;
    pressedNoteId = copyId;
    altDuplicatePending = false;
    altDuplicateActive = false;
    noteMovePrimaryNote = copy.noteNumber;
    noteMovePrimaryMicro = copy.microPitch;
    noteMovePrimaryStart = copy.startBeat;
    noteMovePressPos = p.position();
    noteMoveOrigins = { { copyId, { copy.noteNumber, copy.startBeat } } };
    noteMoveMicroOrigins = { { copyId, copy.microPitch } };
    fineOffsetApplied = 0.0;
    laneShiftApplied = 0.0;
    lanePointsCaptured.clear();
    setDragMode (kDragNoteMove);
    setMouseCursor (moveCursor);
    repaint();
    return true;
}
