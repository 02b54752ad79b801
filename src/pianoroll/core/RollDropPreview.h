// The file-drop preview: the notes a MIDI or ".mpe" file dragged over the roll would bring and
// where they would land. Message thread only.
#pragma once

#include "model/NoteData.h"

#include <utility>
#include <vector>

class PianoRollEditor;

struct RollDropPreview
{
    explicit RollDropPreview (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    struct DropPreview
    {
        bool active = false;                      // a drag is over the roll
        bool hasNotes = false;
        std::vector<NoteData> notes;              // the earliest starts at beat 0
        double startBeat = 0.0;                   // where the earliest would land
        int transpose = 0;                        // whole octaves
        int lowestNote = 127;
        int mouseX = 0, mouseY = 0;
    } dropPreview;
    /** Where dropped notes land for a drop at (x, y): the snapped beat (not before 0) of the
        earliest note, and the whole octaves that bring the lowest note into the row's octave. */
    std::pair<double, int> placeDroppedNotes (int x, int y, int lowestNote) const;

    /** True when the preview note, placed at the preview's start beat, ends within the timeline:
        the drop places it there. One that would end past it is left out by the drop and so is
        neither drawn nor counted. */
    bool landsWithinTimeline (const NoteData& note) const noexcept;
    /** How many preview notes the drop would place where the preview stands now. */
    int notesThatLand() const noexcept;
};
