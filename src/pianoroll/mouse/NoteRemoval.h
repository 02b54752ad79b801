// Mouse handling: one note deleted at once by a right-click, the Stamp tool's erase press or the
// ghost-note menu: one undo step, and the note leaves the selection.
#pragma once

#include <set>

class NoteSequence;

/** Removes the note as one undo step when the store still holds it, and drops it from the
    selection (the primary note becomes -1 when it was this one). Returns true when a note went. */
bool removeNoteAsOneStep (NoteSequence& sequence, int noteId, int& primaryNoteId, std::set<int>& selectedNoteIds);
