// The groove and quantize previews: the settings the open dialog shows and the notes saved when
// it opened, written back by the restore. Message thread only.
#pragma once

#include "dialogs/GrooveSettings.h"
#include "dialogs/QuantizeSettings.h"
#include "model/NoteData.h"

#include <vector>

class PianoRollEditor;

struct RollNoteToolPreviews
{
    explicit RollNoteToolPreviews (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // Groove and quantize previews: a snapshot is non-empty exactly while its dialog previews.
    GrooveSettings liveGrooveSettings;
    GrooveSettings grooveAtOpen;
    std::vector<NoteData> grooveNotesAtOpen;
    std::vector<NoteData> quantizeSnapshot;
    QuantizeSettings lastQuantizeSettings;
    bool grooveDialogOpen = false;
};
