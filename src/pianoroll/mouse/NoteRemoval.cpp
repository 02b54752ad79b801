// Mouse handling: one note deleted at once, as one undo step, and dropped from the selection.
#include "pianoroll/mouse/NoteRemoval.h"

#include "model/NoteSequence.h"

bool removeNoteAsOneStep (NoteSequence& sequence, int noteId, int& primaryNoteId, std::set<int>& selectedNoteIds)
{
    const bool present = noteId >= 0 && sequence.findNote (noteId) != nullptr;

    if (present)
    {
        sequence.pushUndoSnapshot();
        sequence.removeNote (noteId);
    }

    if (primaryNoteId == noteId)
        primaryNoteId = -1;

    selectedNoteIds.erase (noteId);
    return present;
}
