// The roll's selection: the primary note, the selected notes, pitch points and curve segments.
// Message thread only.
#pragma once

#include <set>
#include <utility>

struct NoteSelection
{
    int primaryNoteId = -1;
    std::set<int> selectedNoteIds;
    std::set<std::pair<int, int>> selectedPoints;      // (noteId, pointIndex)
    std::set<std::pair<int, int>> selectedSegments;    // (noteId, segmentIndex)
};
