// Mouse handling: notes set to a typed target pitch (the selection menu's and the Set Pitch
// panel's answer).
#pragma once

#include <set>

class NoteSequence;

/** Lands the notes named by ids on target (a note number, cents as its fraction): a plain note
    moves to the nearest note; a curved one keeps its note and its point times and every point
    takes the target less the note number (the note's fine offset stays its own). Pushes no undo
    step of its own. */
void landNotesOnPitch (NoteSequence& sequence, const std::set<int>& ids, double target);
