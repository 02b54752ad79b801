// The light readers behind the roll's drop preview: the note bodies of a dragged Standard MIDI
// File, or the notes and pitch curves of a dragged ".mpe" file, moved so that the earliest note
// starts at beat 0. Pure: the roll calls them on the message thread while a file hovers over it.
#pragma once

#include "model/NoteData.h"

#include <juce_core/juce_core.h>

#include <vector>

/** Note bodies only (no bend, pressure or controller): each note-off closes the latest open note
    of its channel and key, in any track; a note ending past NoteTimeline::kLatestEndBeat in the
    file is left out, as the drop leaves it out. Empty when the file cannot be read. */
std::vector<NoteData> readDropPreviewMidi (const juce::File& file);

/** Note number, start, length, velocity and pitch curve of each note that a drop of the file would
    import (the ".mpe" reader's checks, which refuse a note starting before beat 0 or ending past
    MpeSketchFormat::kLatestNoteEndBeats as Import and Merge do); nothing
    else of the file is kept. Empty when the file is no such JSON object. */
std::vector<NoteData> readDropPreviewJson (const juce::File& file);
