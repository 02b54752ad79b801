// One entry of the note store's undo or redo history: whole copies of the notes and the controller
// lanes taken at one moment. No diffing: restoring an entry swaps both vectors back in, ids and all.
#pragma once

#include "model/CCLane.h"
#include "model/NoteData.h"

#include <vector>

struct UndoSnapshot
{
    std::vector<NoteData> notes;
    std::vector<CCLane> lanes;
};
