// The Export panel's state: its tab, the chosen format, the MPE options and the drag-out. Kept
// while the roll lives; never saved. Message thread only.
#pragma once

#include "files/midi/MpeExportOptions.h"
#include "pianoroll/core/PianoRollEditor.h"

struct RollExportPanel
{
    explicit RollExportPanel (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    int exportTab = PianoRollEditor::kExportTabMidi;
    int exportFormat = PianoRollEditor::kExportFollowOutputMode;
    MpeExportOptions mpeExportOptions;
    bool exportDragHover = false;                 // the mouse is over the drag area
    bool exportDragStarted = false;               // a drag-out began in the current press
};
