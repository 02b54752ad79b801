// File drag-and-drop onto the roll: a MIDI or ".mpe" file shows its notes while it hovers and is
// imported where it is dropped, as one undo step.
#include "pianoroll/core/PianoRollEditor.h"

#include "files/midi/DropPreviewReaders.h"
#include "files/midi/MidiEventsToNotes.h"
#include "files/midi/MidiFileImport.h"
#include "model/NoteSequence.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int kOctave = 12;

    bool isMidiPath (const juce::String& path)
    {
        const auto extension = juce::File (path).getFileExtension().toLowerCase();
        return extension == ".mid" || extension == ".midi";
    }

    bool isMpePath (const juce::String& path)
    {
        return juce::File (path).getFileExtension().toLowerCase() == ".mpe";
    }

    juce::String firstNoteFile (const juce::StringArray& files)
    {
        for (const auto& path : files)
            if (isMidiPath (path) || isMpePath (path))
                return path;
        return {};
    }

    int lowestNoteOf (const std::vector<NoteData>& notes)
    {
        int lowest = NoteSequence::maxNoteNumber;
        for (const auto& note : notes)
            lowest = std::min (lowest, (int) note.noteNumber);
        return lowest;
    }
}

bool PianoRollEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return firstNoteFile (files).isNotEmpty();
}

void PianoRollEditor::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    dropPreview = {};
    dropPreview.active = true;
    filesDraggedOver = true;

    const auto path = firstNoteFile (files);
    if (path.isNotEmpty())
        dropPreview.notes = isMpePath (path) ? readDropPreviewJson (juce::File (path)) : readDropPreviewMidi (juce::File (path));

    if (! dropPreview.notes.empty())
    {
        dropPreview.hasNotes = true;
        dropPreview.lowestNote = lowestNoteOf (dropPreview.notes);
        fileDragMove (files, x, y);
        return;
    }
    repaint();
}

void PianoRollEditor::fileDragMove (const juce::StringArray&, int x, int y)
{
    dropPreview.mouseX = x;
    dropPreview.mouseY = y;
    if (dropPreview.hasNotes)
        std::tie (dropPreview.startBeat, dropPreview.transpose) = placeDroppedNotes (x, y, dropPreview.lowestNote);
    repaint();
}

void PianoRollEditor::fileDragExit (const juce::StringArray&)
{
    dropPreview = {};
    filesDraggedOver = false;
    repaint();
}

std::pair<double, int> PianoRollEditor::placeDroppedNotes (int x, int y, int lowestNote) const
{
    double beat = xToBeat ((float) x);
    if (timeSnap)
    {
        // The grid is snapped to in straight time; a groove moves the snapped beat back onto its feel.
        if (liveGrooveSettings.isActive())
            beat = grooveWarpBeat (snapBeatToGrid (grooveUnwarpBeat (beat, liveGrooveSettings)), liveGrooveSettings);
        else
            beat = snapBeatToGrid (beat);
    }

    const int row = juce::jlimit (0, kNumKeys - 1, yToPitch ((float) y));
    return { std::max (beat, 0.0), (row / kOctave - lowestNote / kOctave) * kOctave };
}

void PianoRollEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    const bool placedByPreview = dropPreview.hasNotes;
    const double previewStart = dropPreview.startBeat;
    const int previewTranspose = dropPreview.transpose;
    dropPreview = {};
    filesDraggedOver = false;

    const juce::File file (firstNoteFile (files));
    if (file == juce::File() || file.isDirectory())
    {
        repaint();
        return;
    }

    MidiImportResult imported;
    if (isMpePath (file.getFullPathName()))
    {
        imported.notes = readDropPreviewJson (file);
    }
    else if (const auto read = readMidiFileInBeats (file))
    {
        imported = midiEventsToNotes (read->file);
    }

    auto& notes = imported.notes;
    if (! notes.empty())
    {
        const double earliest = std::min_element (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b)
                                                  { return a.startBeat < b.startBeat; })->startBeat;
        auto [startBeat, transpose] = placedByPreview ? std::make_pair (previewStart, previewTranspose)
                                                      : placeDroppedNotes (x, y, lowestNoteOf (notes));

        sequence->pushUndoSnapshot();
        sequence->beginBatch();
        for (auto note : notes)
        {
            note.startBeat = note.startBeat - earliest + startBeat;
            note.noteNumber = juce::jlimit (NoteSequence::minNoteNumber, NoteSequence::maxNoteNumber, note.noteNumber + transpose);
            sequence->addNote (note);
        }
        sequence->endBatch();
        syncNotesFromModel();

        if (imported.notesWithPitchCurve > 0)
            showToast (juce::String ((int) notes.size()) + " notes imported, " + juce::String (imported.notesWithPitchCurve)
                           + " with MPE expression",
                       "Pitch bend read at +/-" + juce::String ((int) std::round (imported.pitchBendRange)) + " st");
    }
    repaint();
}
