// Stamps, chords and scales: the chord the Stamp tool would place, as notes and as a ghost under the mouse.
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/stamps/StampPanelLayout.h"

#include "model/NoteSequence.h"
#include "pianoroll/stamps/ChordNaming.h"
#include "theme/ThemeManager.h"
#include "tuning/Arpeggiator.h"
#include "pianoroll/stamps/RollStampTool.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/core/RollSnapSteps.h"

namespace
{
// Length of an arpeggio step in beats, indexed by stampArpRate and halving each time: rate 2 is
// one beat and rate 4 is a quarter of a beat.
constexpr double kArpStepBeats[7] { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.0625 };
// Fixed, so the ghost and the placed chord pass the same seed to the arpeggiator, repaint after
// repaint.
constexpr int kArpSeed = 42;
constexpr double kGhostMinimumDrag = 0.2;     // the release's own minimum is 0.25 beat
const juce::Colour kArpGreen { 0xff22c55e }, kBassAmber { 0xfff59e0b };
// Every ghost note, chord, arpeggio or bass, is filled at 35 % of full strength while the length
// is dragged and at 25 % otherwise.
constexpr juce::uint8 kDraggedGhostAlpha = 0x59, kGhostAlpha = 0x40;

// Travels beside the notes in a parallel list. It picks the ghost's colour, and tells
// addStampedNotes which note is a bass held under an arpeggio.
enum GhostKind { chordNote = 0, arpNote = 1, bassNote = 2 };
} // namespace

// Both the ghost and the release build their notes here, so a change applies to preview and result
// alike. kinds may be null; otherwise entries are appended without clearing, so pass an empty
// vector to keep its indices in step with the result.
std::vector<NoteData> RollStampTool::buildStampChordNotes (int root, double start, double length, std::vector<int>* kinds) const
{
    std::vector<NoteData> result;
    const auto intervals = chordApplyInversion (getCurrentChordIntervals(), stampInversion);
    // A chord of fewer than two notes gets no separate bass, even with bass mode on.
    const auto chordHasBass = stampBassMode && intervals.size() >= 2;
    // The bass takes the pressed pitch and the chord moves up an octave. Before any scale snap, a
    // press on 48 with intervals 0, 4 and 7 gives the bass 48 and the chord 60, 64 and 67.
    const auto chordRoot = chordHasBass ? root + 12 : root;
    // The pitch is limited before it is snapped, so the scale step gets a valid note number: 130
    // goes in as 127.
    const auto snapped = [this] (int pitch) { return RollSnapSteps { roll }.snapPitchToScale (juce::jlimit (0, 127, pitch)); };

    const auto make = [&] (int pitch)
    {
        NoteData note;
        note.noteNumber = pitch;
        note.startBeat = start;
        note.lengthBeats = length;
        note.velocity = 100;
        return note;
    };
    const auto add = [&] (const NoteData& note, int kind)
    {
        result.push_back (note);

        if (kinds != nullptr)
            kinds->push_back (kind);
    };

    const auto arpeggiated = stampArpEnabled && intervals.size() >= 2;

    if (arpeggiated)
    {
        std::vector<NoteData> input;

        // An included bass goes in as one more input note, ahead of the chord, and becomes part of
        // the arpeggio instead of sounding beneath it.
        if (chordHasBass && stampArpIncludeBass)
            input.push_back (make (snapped (root)));

        for (const auto interval : intervals)
            input.push_back (make (snapped (chordRoot + interval)));

        // The rate is limited to the seven table entries. Every note that comes back is marked
        // arpNote, including those made from an included bass.
        for (const auto& note : arpeggiateNotes (input, kArpStepBeats[juce::jlimit (0, 6, stampArpRate)], stampArpMode,
                                                 stampArpGate, StampPanelLayout::arpPatternForDirection (stampArpDirection), kArpSeed))
            add (note, arpNote);
    }
    else
    {
        for (const auto interval : intervals)
            add (make (snapped (chordRoot + interval)), chordNote);
    }

    // Adds the bass as a held note of the full length, unless the arpeggio has already taken it
    // in. So a plain chord in bass mode gets it whatever stampArpIncludeBass says.
    if (chordHasBass && ! (arpeggiated && stampArpIncludeBass))
        add (make (snapped (root)), bassNote);

    return result;
}

// The ids come back in the order of the notes, so the first one belongs to the first note built.
std::vector<int> RollStampTool::addStampedNotes (const std::vector<NoteData>& notes, const std::vector<int>& kinds)
{
    std::vector<int> ids;
    std::set<int> idSet;
    // A bass held under an arpeggio stays in the design's colour, apart from the arpeggio's key colours.
    const auto arpeggiated = std::find (kinds.begin(), kinds.end(), (int) arpNote) != kinds.end();
    // Must be matched by endBatch after the loop, so don't add an early return in between.
    roll.sequence->beginBatch();

    for (size_t i = 0; i < notes.size(); ++i)
    {
        const auto& note = notes[i];
        const auto id = roll.sequence->addNoteAt (note.noteNumber, note.startBeat, note.lengthBeats);
        roll.sequence->setNoteVelocity (id, note.velocity);

        if (note.microPitch != 0.0)
            roll.sequence->setNoteMicroPitch (id, note.microPitch);

        RollNoteEditSteps { roll }.applyExpressionDefaultsToNote (id);
        // The design comes first and the key colour after it; skipping the second step is what
        // leaves a held bass in the design's colour.
        roll.applyCurrentDesignToNote (id);

        if (! (arpeggiated && i < kinds.size() && kinds[i] == bassNote))
            roll.applyKeyColourToNote (id, note.noteNumber);
        ids.push_back (id);
        idSet.insert (id);
    }

    roll.sequence->endBatch();

    // Retuning waits until the batch is closed and every note exists. It is limited to a grid of
    // 12 divisions, or one with no division set (0 or less).
    if (roll.tuningState.tuneSnapOn && (roll.gridState.edoDivision == 12 || roll.gridState.edoDivision <= 0))
        RollNoteEditSteps { roll }.retuneNotes (idSet);

    return ids;
}

void PianoRollEditor::paintStampPreview (juce::Graphics& g)
{
    // Cleared before the early return below, so a label that is no longer drawn leaves no old
    // bounds behind.
    stamp->stampGhostLabelBounds = {};
    stamp->paintPatternGhost (g);

    const auto mouse = stamp->stampHoverPosition;

    // No chord ghost over the key column, the header or the panel, on another tab, or while the
    // press is moving or selecting notes.
    if (tool != PianoRollTool::stamp || stamp->stampPanelTab != 0 || stamp->stampOtherGesture
        || mouse.x < (float) viewModel.keyColumnWidth || mouse.y < (float) viewModel.headerHeight
        || (! stamp->stampPanelBounds.isEmpty() && stamp->stampPanelBounds.contains (mouse)))
        return;

    const auto dragging = stamp->stampPressActive;
    int root = 0;
    double start = 0.0, length = stamp->stampDefaultLength;

    if (dragging)
    {
        start = stamp->stampPressBeat;
        root = stamp->stampPressPitch;
        // Snapped and kept at or above 0 like the release in stampMouseUp, so the ghost follows
        // the grid as the chord will.
        length = std::max (RollSnapSteps { *this }.snapBeat (RollCoordinateSteps { *this }.xToBeat (mouse.x), false), 0.0) - start;

        if (! (length >= kGhostMinimumDrag))
            length = stamp->stampDefaultLength;
    }
    else
    {
        root = RollCoordinateSteps { *this }.yToPitch (mouse.y);
        start = std::max (0.0, RollSnapSteps { *this }.snapBeat (RollCoordinateSteps { *this }.xToBeat (mouse.x), false));
    }

    const auto accent = ThemeManager::instance().getAccentColour();
    std::vector<int> kinds;
    const auto notes = stamp->buildStampChordNotes (root, start, length, &kinds);
    const auto keyHeight = RollCoordinateSteps { *this }.getKeyHeight();
    const auto grid = RollCoordinateSteps { *this }.getGridArea().toFloat();
    const auto intervals = chordApplyInversion (stamp->getCurrentChordIntervals(), stamp->stampInversion);
    const auto chordRoot = stamp->stampBassMode && intervals.size() >= 2 ? root + 12 : root;
    const auto tuned = tuningState.tuneSnapOn && tuningState.tuningLoaded && ! tuningState.currentTuning.centOffsets.empty();
    // The pitch class of the chord's first note after inversion and snapping, not of the bass: if
    // that note is 62, the tuning root is 62 % 12 = 2.
    const auto tuningRoot = tuned && ! intervals.empty()
                                ? RollSnapSteps { *this }.snapPitchToScale (juce::jlimit (0, 127, chordRoot + intervals.front())) % 12 : 0;

    {
        // The clip keeps the notes inside the grid and off the panel. It ends with this block
        // because the info box below may lie outside the grid.
        juce::Graphics::ScopedSaveState clip (g);
        g.reduceClipRegion (grid.toNearestInt());
        g.excludeClipRegion (stamp->stampPanelBounds.getSmallestIntegerContainer());

        for (size_t i = 0; i < notes.size(); ++i)
        {
            const auto& note = notes[i];
            const auto kind = kinds[i];
            const auto colour = kind == arpNote ? kArpGreen : (kind == bassNote ? kBassAmber : accent);
            const auto fillAlpha = dragging ? kDraggedGhostAlpha : kGhostAlpha;
            // One row is 100 cents, so a result of 50 moves the ghost by half a row; without an
            // active tuning the offset is 0.
            const auto rows = tuned ? tuningState.currentTuning.centsForNote (note.noteNumber, tuningRoot, tuningState.tuneSnapHz) / 100.0 : 0.0;
            const auto x = beatToX (note.startBeat);
            // A long note is cut just past the grid's right edge. One that starts beyond it would
            // get a negative width, which the max below turns into 0.
            const auto right = std::min (beatToX (note.startBeat + note.lengthBeats), grid.getRight() + 2.0f);
            const juce::Rectangle<float> r (x, RollCoordinateSteps { *this }.fractionalPitchToY (note.noteNumber + note.microPitch + rows),
                                            std::max (0.0f, right - x), keyHeight);

            g.setColour (colour.withAlpha ((juce::uint8) fillAlpha));
            g.fillRoundedRectangle (r, 2.0f);
            g.setColour (colour.withAlpha ((juce::uint8) 0x80));
            g.drawRoundedRectangle (r, 2.0f, 1.0f);
        }
    }

    // The info box beside the mouse.
    const auto line1 = juce::String (dragging ? "Release to place | drag to set length"
                                              : "Scroll: Chord | Ctrl+Scroll: Family | Shift+Scroll: Inversion");
    const auto familyPart = juce::String (chordFamilyName (stamp->stampChordFamily)) + juce::String::fromUTF8 (" \xe2\x80\xba ");
    // The chord's name needs fromUTF8 because a custom one is the user's own text and may hold
    // characters outside ASCII, which the plain constructor does not expect.
    auto chordPart = noteNameWithOctave (root) + " " + juce::String::fromUTF8 (stamp->getCurrentChordName());

    if (stamp->stampInversion > 0)
        chordPart << " (" << chordInversionName (stamp->stampInversion) << ")";

    chordPart << " | " << juce::String (length, 2) << "b";

    const juce::Font small (10.0f), large (13.0f);
    const auto familyWidth = small.getStringWidthFloat (familyPart);
    // The box fits the widest of the measured texts, plus 16 for the margins.
    const auto width = 16.0f + std::max ({ small.getStringWidthFloat (line1), small.getStringWidthFloat (familyPart + chordPart),
                                           large.getStringWidthFloat (chordPart) });
    const juce::Rectangle<float> room (0.0f, (float) viewModel.headerHeight, (float) getWidth(), (float) (getHeight() - viewModel.headerHeight));
    // The frame is drawn first so that the text lands on top of it, and its box is kept as the
    // label's current bounds.
    const auto box = drawStampGhostLabelFrame (g, placeStampGhostLabel (mouse, width, 42.0f, 46.0f, room, stamp->stampPanelBounds), accent);
    stamp->stampGhostLabelBounds = box;
    const float boxX = box.getX(), boxY = box.getY();
    g.setFont (small);
    g.setColour (juce::Colour (0xff94a3b8));
    g.drawText (line1, juce::Rectangle<float> (boxX + 4.0f, boxY + 2.0f, width - 8.0f, 16.0f), juce::Justification::centred, false);
    g.setColour (accent.withAlpha ((juce::uint8) 0x99));
    g.drawText (familyPart, juce::Rectangle<float> (boxX + 7.0f, boxY + 20.0f, familyWidth, 18.0f), juce::Justification::centredLeft, false);
    g.setFont (large);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xf2));
    g.drawText (chordPart, juce::Rectangle<float> (boxX + 7.0f + familyWidth, boxY + 19.0f, width - 14.0f - familyWidth, 18.0f),
                juce::Justification::centredLeft, false);
}

// Tries the right and left above the mouse, then the same two below, and takes the first that lies
// wholly in the room and clear of avoid. For a mouse at (100, 200), width 200 and rise 46, the
// first try is at (118, 154).
juce::Rectangle<float> placeStampGhostLabel (juce::Point<float> mouse, float width, float height, float rise,
                                             juce::Rectangle<float> room, juce::Rectangle<float> avoid)
{
    const float right = mouse.x + 18.0f, left = mouse.x - width - 8.0f;
    const float above = mouse.y - rise, below = mouse.y + 20.0f;

    for (const auto& [x, y] : { std::pair { right, above }, { left, above }, { right, below }, { left, below } })
    {
        const juce::Rectangle<float> box (x, y, width, height);
        if (room.contains (box) && ! box.intersects (avoid))
            return box;
    }

    // When no place passes, each side is chosen by the room alone and avoid is ignored, so the box
    // may cover the panel or stick out of a small window.
    return { right + width > room.getRight() ? left : right, above < room.getY() ? below : above, width, height };
}

// Hands the box back unchanged, so the caller can place, draw and keep it in one expression.
juce::Rectangle<float> drawStampGhostLabelFrame (juce::Graphics& g, juce::Rectangle<float> box, juce::Colour accent)
{
    g.setColour (juce::Colour (0xee0f172a));
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (box, 5.0f, 0.5f);
    return box;
}
