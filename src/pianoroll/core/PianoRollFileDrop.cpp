// File drag-and-drop onto the roll: an image becomes the tracing overlay (an animated GIF with all its
// frames); a MIDI or ".mpe" file shows its notes while it hovers and is imported where it is
// dropped, as one undo step.
#include "pianoroll/core/PianoRollEditor.h"

#include "files/StillImageFileReader.h"
#include "files/UserMessages.h"
#include "files/midi/DropPreviewReaders.h"
#include "files/midi/MidiEventsToNotes.h"
#include "files/midi/MidiFileImport.h"
#include "files/midi/MpeSketchFile.h"
#include "model/NoteSequence.h"
#include "model/NoteTimeline.h"
#include "pianoroll/core/GifFileReader.h"
#include "pianoroll/panels/ScanPanelLayouts.h"
#include "pianoroll/view/RollImageOverlay.h"
#include "platform/BoundedDocuments.h"
#include "pianoroll/core/RollDropPreview.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"

#include <algorithm>
#include <cmath>
#include <set>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollSnapSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"

namespace
{
    constexpr int kOctave = 12;

    bool isMidiPath (const juce::String& path)
    {
        const auto extension = juce::File (path).getFileExtension().toLowerCase();
        return extension == ".mid" || extension == ".midi";
    }

    constexpr float kOverlayAnchorKey = 60.0f;
    constexpr float kOverlayOpacity = 0.5f;


    bool isMpePath (const juce::String& path)
    {
        return juce::File (path).getFileExtension().toLowerCase() == ".mpe";
    }

    bool isImagePath (const juce::String& path)
    {
        const auto extension = juce::File (path).getFileExtension().toLowerCase();
        return extension == ".png" || extension == ".jpg" || extension == ".jpeg" || extension == ".bmp" || extension == ".gif";
    }

    bool isAudioPath (const juce::String& path)
    {
        const auto extension = juce::File (path).getFileExtension().toLowerCase();
        return extension == ".wav" || extension == ".mp3" || extension == ".ogg" || extension == ".flac"
            || extension == ".aiff" || extension == ".aif";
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
    return std::any_of (files.begin(), files.end(), [] (const juce::String& path)
                        { return isMidiPath (path) || isMpePath (path) || isImagePath (path) || isAudioPath (path); });
}

void PianoRollEditor::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    fileDrop->dropPreview = {};
    fileDrop->dropPreview.active = true;
    panelFlags.filesDraggedOver = true;

    const auto path = firstNoteFile (files);
    if (path.isNotEmpty())
        fileDrop->dropPreview.notes = isMpePath (path) ? readDropPreviewJson (juce::File (path)) : readDropPreviewMidi (juce::File (path));

    if (! fileDrop->dropPreview.notes.empty())
    {
        fileDrop->dropPreview.hasNotes = true;
        fileDrop->dropPreview.lowestNote = lowestNoteOf (fileDrop->dropPreview.notes);
        fileDragMove (files, x, y);
        return;
    }
    repaint();
}

void PianoRollEditor::fileDragMove (const juce::StringArray&, int x, int y)
{
    fileDrop->dropPreview.mouseX = x;
    fileDrop->dropPreview.mouseY = y;
    if (fileDrop->dropPreview.hasNotes)
        std::tie (fileDrop->dropPreview.startBeat, fileDrop->dropPreview.transpose) = fileDrop->placeDroppedNotes (x, y, fileDrop->dropPreview.lowestNote);
    repaint();
}

void PianoRollEditor::fileDragExit (const juce::StringArray&)
{
    fileDrop->dropPreview = {};
    panelFlags.filesDraggedOver = false;
    repaint();
}

std::pair<double, int> RollDropPreview::placeDroppedNotes (int x, int y, int lowestNote) const
{
    double beat = RollCoordinateSteps { roll }.xToBeat ((float) x);
    if (roll.gridState.timeSnap)
    {
        // The grid is snapped to in straight time; a groove moves the snapped beat back onto its feel.
        if (roll.toolPreviews->liveGrooveSettings.isActive())
            beat = grooveWarpBeat (RollSnapSteps { roll }.snapBeatToGrid (grooveUnwarpBeat (beat, roll.toolPreviews->liveGrooveSettings)), roll.toolPreviews->liveGrooveSettings);
        else
            beat = RollSnapSteps { roll }.snapBeatToGrid (beat);
    }

    const int row = juce::jlimit (0, PianoRollEditor::kNumKeys - 1, RollCoordinateSteps { roll }.yToPitch ((float) y));
    return { std::max (beat, 0.0), (row / kOctave - lowestNote / kOctave) * kOctave };
}

bool RollDropPreview::landsWithinTimeline (const NoteData& note) const noexcept
{
    return dropPreview.startBeat + note.endBeat() <= NoteTimeline::kLatestEndBeat;
}

int RollDropPreview::notesThatLand() const noexcept
{
    return (int) std::count_if (dropPreview.notes.begin(), dropPreview.notes.end(),
                                [this] (const NoteData& note) { return landsWithinTimeline (note); });
}

void PianoRollEditor::filesDropped (const juce::StringArray& files, int x, int y)
{
    const bool placedByPreview = fileDrop->dropPreview.hasNotes;
    const double previewStart = fileDrop->dropPreview.startBeat;
    const int previewTranspose = fileDrop->dropPreview.transpose;
    fileDrop->dropPreview = {};
    panelFlags.filesDraggedOver = false;

    // Image pass: the first image that loads becomes the overlay; later paths are ignored.
    const auto takeImage = [this, &files]
    {
        for (const auto& path : files)
            if (isImagePath (path) && loadOverlayImage (juce::File (path)))
                return true;
        return false;
    };

    if (takeImage())
        return;

    // Audio goes to the Scan Audio panel, which needs the spectrogram scanner; without it the
    // note files are tried.
    if (processor != nullptr)
        for (const auto& path : files)
            if (isAudioPath (path))
            {
                panelFlags.scanAudioPanelOpen = true;
                ScanPanels::openScanAudioPanel (*this, path);
                return;
            }

    const juce::File file (firstNoteFile (files));
    if (file == juce::File() || file.isDirectory())
    {
        repaint();
        return;
    }

    MidiImportResult imported;
    // What the file holds and the drop leaves out is said in one toast, never dropped silently.
    // Both kinds of file go through one order: what Import would leave out of the file goes first
    // (the rest is placed by its own earliest and lowest note), then what would land past the
    // latest beat where the drop puts it.
    int leftOut = 0, unread = 0, tooEarly = 0, tooLate = 0;
    if (isMpePath (file.getFullPathName()))
    {
        if (file.getSize() > BoundedDocuments::kMaxSmallFileBytes)
        {
            showToast ("File not imported: " + file.getFileName(),
                       "It is larger than " + juce::String (BoundedDocuments::kMaxSmallFileBytes / (1024 * 1024)) + " MB.");
            repaint();
            return;
        }

        // Through the checked reader, as Import and Merge read: size, nesting, numbers, lengths,
        // starts, the latest end and point times are validated there.
        auto read = readMpeSketchFile (file);
        imported.notes = std::move (read.notes);
        leftOut = read.skippedNotes;
        unread = read.notesUnreadable();
        tooEarly = read.notesStartingTooEarly;
        tooLate = read.notesEndingTooLate;
        if (read.skippedNotes == 0 && read.refusal.isNotEmpty())
            showToast ("File not imported: " + file.getFileName(), read.refusal + ".");
    }
    else
    {
        juce::String refusal;
        if (const auto read = readMidiFileInBeats (file, refusal))
        {
            imported = midiEventsToNotes (read->file);
            const auto inFile = NoteTimeline::removeNotesEndingPast (imported.notes);
            leftOut = inFile.total();
            unread = inFile.withoutFiniteSpan;
            tooLate = inFile.endingPast;
        }
        else
        {
            showToast ("File not imported: " + file.getFileName(), refusal + ".");
        }
    }

    juce::StringArray whyLeftOut;
    if (unread > 0)
        whyLeftOut.add (juce::String (unread) + " could not be read (a start, length or other value that is no number)");
    if (tooEarly > 0)
        whyLeftOut.add (juce::String (tooEarly) + " start before beat 0");
    if (tooLate > 0)
        whyLeftOut.add (juce::String (tooLate) + " end past beat " + juce::String ((juce::int64) NoteTimeline::kLatestEndBeat));

    auto& notes = imported.notes;
    if (! notes.empty())
    {
        const double earliest = std::min_element (notes.begin(), notes.end(), [] (const NoteData& a, const NoteData& b)
                                                  { return a.startBeat < b.startBeat; })->startBeat;
        auto [startBeat, transpose] = placedByPreview ? std::make_pair (previewStart, previewTranspose)
                                                      : fileDrop->placeDroppedNotes (x, y, lowestNoteOf (notes));

        for (auto& note : notes)
        {
            note.startBeat = note.startBeat - earliest + startBeat;
            note.noteNumber = juce::jlimit (NoteSequence::minNoteNumber, NoteSequence::maxNoteNumber, note.noteNumber + transpose);
        }

        // The bound holds where the notes land, which the drop decides: a sketch never holds a note
        // that its own reader would leave out at the next load.
        if (const auto landing = NoteTimeline::removeNotesEndingPast (notes); landing.total() > 0)
        {
            leftOut += landing.total();
            if (landing.withoutFiniteSpan > 0)
                whyLeftOut.add (juce::String (landing.withoutFiniteSpan) + " would have no finite start where the drop places them");
            if (landing.endingPast > 0)
                whyLeftOut.add (juce::String (landing.endingPast) + " would end past beat "
                                + juce::String ((juce::int64) NoteTimeline::kLatestEndBeat) + " where the drop places them");
        }
    }
    if (leftOut > 0 && imported.notesWithPitchCurve > 0)
        imported.notesWithPitchCurve = (int) std::count_if (notes.begin(), notes.end(), [] (const NoteData& note)
                                                            { return ! note.pitchPoints.empty(); });
    const auto leftOutTitle = juce::String (leftOut) + " note(s) of " + file.getFileName() + " left out";
    if (leftOut > 0)
        showToast (leftOutTitle, whyLeftOut.joinIntoString ("; "));
    if (! notes.empty())
    {
        sequence->pushUndoSnapshot();
        sequence->beginBatch();
        std::set<int> placed;
        for (const auto& note : notes)
            placed.insert (sequence->addNote (note));
        sequence->endBatch();
        // Dropped notes land on the tuning like drawn or pasted ones, in the drop's undo step.
        RollNoteEditSteps { *this }.retuneNotes (placed);
        syncNotesFromModel();

        if (imported.notesWithPitchCurve > 0)
            showToast (juce::String ((int) notes.size()) + " notes imported, " + juce::String (imported.notesWithPitchCurve)
                           + " with MPE expression",
                       "Pitch bend read at +/-" + juce::String ((int) std::round (imported.pitchBendRange)) + " st"
                           // One toast shows at a time: what was left out must not vanish under it.
                           + (leftOut > 0 ? "; " + leftOutTitle + ": " + whyLeftOut.joinIntoString ("; ") : juce::String()));
    }
    repaint();
}

bool PianoRollEditor::loadOverlayImage (const juce::File& file)
{
    std::vector<GifFrame> frames;

    // A GIF goes only through the roll's own decoder, which bounds the picture before allocating it;
    // the framework's loader sizes its image from the first frame's claim (up to 65535 x 65535).
    // A refused GIF is not handed on, and the user is told why.
    if (file.getFileExtension().toLowerCase() == ".gif")
    {
        juce::String refusal, shortened;
        if (! GifFileReader::readFile (file, frames, refusal, shortened))
        {
            showToast ("Image not loaded: " + file.getFileName(), refusal);
            return false;
        }
        if (shortened.isNotEmpty())
            showToast ("Image loaded in part: " + file.getFileName(), shortened);
    }

    if (frames.size() >= 2)
    {
        imageOverlay->overlayImage = frames.front().image;
        imageOverlay->overlayFrames = std::move (frames);
        imageOverlay->overlayFrameIndex = 0;
        imageOverlay->overlayElapsedMs = 0.0;
        imageOverlay->overlayLastTickMs = juce::Time::getMillisecondCounter();
    }
    else if (frames.size() == 1)
    {
        // A single-frame GIF is a still overlay: the decoder's picture, clipped to the screen.
        imageOverlay->overlayFrames.clear();
        imageOverlay->overlayImage = frames.front().image;
    }
    else
    {
        // A still picture is decoded only when the size its header declares is within the GIF
        // reader's budget; a file the framework cannot read is passed over without a word.
        juce::Image image;
        juce::String refusal;
        if (! StillImageFileReader::readFile (file, image, refusal))
        {
            if (refusal.isNotEmpty())
                showToast ("Image not loaded: " + file.getFileName(), refusal);
            return false;
        }
        imageOverlay->overlayFrames.clear();
        imageOverlay->overlayImage = image;
    }

    imageOverlay->overlayShown = true;
    imageOverlay->overlayBeat = viewModel.scrollBeat;
    imageOverlay->overlayPitch = kOverlayAnchorKey;
    imageOverlay->overlayScaleW = imageOverlay->overlayScaleH = 1.0f;
    imageOverlay->overlayOpacity = kOverlayOpacity;
    imageOverlay->overlayRefZoomX = viewModel.horizontalZoom;
    imageOverlay->overlayRefZoomY = viewModel.verticalZoom;
    repaint();
    return true;
}
