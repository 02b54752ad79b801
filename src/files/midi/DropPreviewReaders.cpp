#include "files/midi/DropPreviewReaders.h"

#include "files/midi/MidiEventsToNotes.h"
#include "files/midi/MidiFileImport.h"
#include "files/midi/MpeSketchFile.h"
#include "model/NoteSequence.h"
#include "model/NoteTimeline.h"

#include <algorithm>
#include <map>

namespace
{
    void moveEarliestToZero (std::vector<NoteData>& notes)
    {
        if (notes.empty())
            return;
        const double earliest = std::min_element (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b)
                                                  { return a.startBeat < b.startBeat; })->startBeat;
        for (auto& note : notes)
            note.startBeat -= earliest;
    }

    struct OpenBody
    {
        int velocity = 0;
        double beat = 0.0;
    };
}

std::vector<NoteData> readDropPreviewMidi (const juce::File& file)
{
    const auto read = readMidiFileInBeats (file);
    if (! read)
        return {};

    // The tracks are walked one after the other, not merged: a note opened in one track may be
    // closed in a later one.
    std::map<std::pair<int, int>, std::vector<OpenBody>> open;
    std::vector<NoteData> notes;
    size_t noteOns = 0;
    for (int t = 0; t < read->file.getNumTracks(); ++t)
        for (const auto* holder : *read->file.getTrack (t))
            noteOns += holder->message.isNoteOn() ? 1u : 0u;
    notes.reserve (noteOns);   // not regrown for every note of a large file

    for (int t = 0; t < read->file.getNumTracks(); ++t)
    {
        for (const auto* holder : *read->file.getTrack (t))
        {
            const auto& m = holder->message;
            if (! m.isNoteOnOrOff())
                continue;

            const std::pair<int, int> key { m.getChannel(), m.getNoteNumber() };
            const double beat = m.getTimeStamp();

            if (m.isNoteOn())
            {
                open[key].push_back ({ m.getVelocity(), beat });
                continue;
            }

            auto& stack = open[key];
            if (stack.empty())
                continue;

            NoteData note;
            note.noteNumber = key.second;
            note.startBeat = stack.back().beat;
            note.lengthBeats = beat - stack.back().beat;
            if (note.lengthBeats < MidiImportFormat::kMinNoteBeats)
                note.lengthBeats = MidiImportFormat::kShortNoteBeats;
            note.velocity = juce::jlimit (NoteSequence::minVelocity, NoteSequence::maxVelocity, stack.back().velocity);
            stack.pop_back();
            notes.push_back (std::move (note));
        }
    }

    // The drop leaves out what Import leaves out before it places the rest; the preview follows it,
    // so a note past the latest beat neither shows nor moves the others.
    NoteTimeline::removeNotesEndingPast (notes);
    moveEarliestToZero (notes);
    return notes;
}

std::vector<NoteData> readDropPreviewJson (const juce::File& file)
{
    // Through the importer's reader, so that the preview shows the notes the drop will add: a note
    // the drop refuses must neither be drawn nor lower the note that sets the octave shift.
    std::vector<NoteData> notes;
    for (auto& read : readMpeSketchFile (file).notes)
    {
        NoteData note;
        note.noteNumber = read.noteNumber;
        note.startBeat = read.startBeat;
        note.lengthBeats = read.lengthBeats;
        note.velocity = read.velocity;
        note.pitchPoints = std::move (read.pitchPoints);
        notes.push_back (std::move (note));
    }

    moveEarliestToZero (notes);
    return notes;
}
