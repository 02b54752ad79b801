// One entry of the note store's undo or redo history: the notes, the controller lanes and the
// playback groove taken at one moment. The notes are a frozen share of the list (NoteList.h), so an entry costs the chunk
// table and what later edits copied, not a copy of the sketch; restoring an entry puts that list
// back, ids and all.
#pragma once

#include "model/CCLane.h"
#include "model/NoteList.h"
#include "model/PlaybackGroove.h"

#include <vector>

struct UndoSnapshot
{
    NoteList notes;
    std::vector<CCLane> lanes;
    PlaybackGroove groove;
};
