// The note layer pass: which notes are drawn and in which order, Reveal Mode, the point markers,
// end badges and handles over the notes, and the pre-quantize outlines.
#include "RollTestSupport.h"
#include "pianoroll/tools/RollNoteToolPreviews.h"
#include "pianoroll/mouse/RollGesture.h"

#include <gtest/gtest.h>
#include "pianoroll/mouse/RollHitTestSteps.h"

using namespace RollTestSupport;

namespace
{
/** Records every note the layer renders, with its highlighted flag, and draws it. */
class RecordingRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;

    void renderNote (juce::Graphics& g, const NoteData& note, bool highlighted) override
    {
        rendered.emplace_back (note.id, highlighted);
        ProbeRoll::renderNote (g, note, highlighted);
    }

    std::vector<std::pair<int, bool>> rendered;
};

struct RollNoteLayer : ::testing::Test, RollFixture<RecordingRoll>
{
    std::vector<std::pair<int, bool>> renderedInFrame()
    {
        roll->rendered.clear();
        paintFrame();
        return roll->rendered;
    }

    int addNote (int number, double start, double length = 1.0)
    {
        return sequence.addNoteAt (number, start, length);
    }

    /** A selected note bending from its own pitch up to +2 semitones, with a handle on its middle point. */
    int addSelectedCurve()
    {
        NoteData note;
        note.noteNumber = 60;
        note.startBeat = 2.0;
        note.lengthBeats = 4.0;   // x 108.5 to 233.5
        note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.0), PitchPoint (1.0, 2.0) };
        note.pitchPoints[1].handleOutX = 0.1;
        note.pitchPoints[1].handleOutY = 1.0;
        const int id = sequence.addNote (note);
        roll->noteSelection.primaryNoteId = id;
        return id;
    }
};
} // namespace

TEST_F (RollNoteLayer, UnselectedNotesGoFirstByStartThenPitchAndSelectedNotesLast)
{
    const int a = addNote (64, 2.0);
    const int b = addNote (60, 0.0);
    const int c = addNote (62, 2.0);
    const int selectedEarly = addNote (70, 0.0);
    const int selectedLate = addNote (66, 1.0);
    const int ghost = addNote (67, 1.0);
    sequence.setNoteGhosted (ghost, true);
    roll->noteSelection.primaryNoteId = selectedLate;
    roll->noteSelection.selectedNoteIds = { selectedEarly };

    const std::vector<std::pair<int, bool>> expected { { b, false }, { ghost, false }, { c, false }, { a, false },
                                                       { selectedEarly, true }, { selectedLate, true } };
    EXPECT_EQ (renderedInFrame(), expected);
}

TEST_F (RollNoteLayer, NotesUpToEightRowsBeyondTheClipAreDrawnForTheirCurves)
{
    // Clip top 304: with the 24 px margin and 8 rows of 20 px, rows from y 120 on are drawn. Note
    // 71's row starts at exactly 120; a tenth of a semitone higher it starts at 118.
    const int inside = addNote (71, 2.0);
    const int outside = addNote (71, 4.0);
    sequence.setNoteMicroPitch (outside, 0.1);
    roll->syncNotesFromModel();

    juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
    juce::Graphics g (image);
    g.reduceClipRegion (46, 304, 1000, 256);
    roll->rendered.clear();
    roll->paintNoteBodies (g);

    const std::vector<std::pair<int, bool>> expected { { inside, false } };
    EXPECT_EQ (roll->rendered, expected);
}

TEST_F (RollNoteLayer, RevealModeHidesWhatLiesRightOfThePlayheadWhilePlaying)
{
    const int played = addNote (60, 1.0);
    const int ahead = addNote (60, 5.0);   // starts 156 px into the grid
    roll->playbackState.revealOn = true;
    roll->playheadBeat = 100.0 / 31.25;     // 100 px into the grid

    roll->isPlaying = true;
    EXPECT_EQ (renderedInFrame(), (std::vector<std::pair<int, bool>> { { played, false } }));

    roll->isPlaying = false;
    EXPECT_EQ (renderedInFrame(), (std::vector<std::pair<int, bool>> { { played, false }, { ahead, false } }));
}

TEST_F (RollNoteLayer, HidingPointMarkersKeepsTheEndBadge)
{
    const int id = addSelectedCurve();
    roll->syncNotesFromModel();
    juce::Rectangle<float> badge, hitBox;
    ASSERT_TRUE (RollHitTestSteps { *roll }.getNoteEndBadgeBounds (roll->getLocalNotes().front(), badge, hitBox));

    // The badge of a curve ending 2 semitones up sits two rows above the note's own row centre.
    EXPECT_FLOAT_EQ (badge.getCentreY(), 350.0f - 40.0f);
    EXPECT_FLOAT_EQ (badge.getX(), 233.5f + 12.0f);

    const auto shown = paintFrame();
    roll->displaySettings.pitchPointsHidden = true;
    const auto hidden = paintFrame();
    roll->noteSelection.primaryNoteId = -1;
    const auto unselected = paintFrame();

    const auto arrowPoint = badge.getPosition() + juce::Point<float> (18.0f, 15.0f) * (badge.getWidth() / 32.0f);
    const int bx = (int) arrowPoint.x, by = (int) arrowPoint.y;
    EXPECT_EQ (hidden.getPixelAt (bx, by), shown.getPixelAt (bx, by));
    EXPECT_NE (unselected.getPixelAt (bx, by), shown.getPixelAt (bx, by));

    const int px = (int) (108.5f + 0.5f * 125.0f), py = 350 - 20;   // the middle point
    EXPECT_NE (hidden.getPixelAt (px, py), shown.getPixelAt (px, py));
    (void) id;
}

TEST_F (RollNoteLayer, HandlesOfSelectedPointsShowOnlyWithThePencilOrPointTool)
{
    const int id = addSelectedCurve();
    roll->noteSelection.selectedPoints = { { id, 1 } };
    const int hx = (int) (171.0f + 0.1f * 125.0f), hy = 330 - 20;   // the outgoing handle's end
    const int mirroredX = (int) (171.0f - 0.1f * 125.0f);           // no incoming handle there

    struct Case { PianoRollTool tool; bool shown; };
    for (const auto& c : { Case { PianoRollTool::pencil, true }, Case { PianoRollTool::point, true },
                           Case { PianoRollTool::select, false }, Case { PianoRollTool::brush, false } })
    {
        roll->setToolValue (c.tool);
        const auto image = paintFrame();
        EXPECT_EQ (image.getPixelAt (hx, hy) == juce::Colour (0xFFF97316), c.shown) << (int) c.tool;
        EXPECT_NE (image.getPixelAt (mirroredX, hy), juce::Colour (0xFFF97316));
    }

    roll->setToolValue (PianoRollTool::pencil);
    roll->gesture->activeLfoSpan = { id, 0 };   // the note's LFO is being edited
    EXPECT_NE (paintFrame().getPixelAt (hx, hy), juce::Colour (0xFFF97316));
}

TEST_F (RollNoteLayer, AnOriginPointIsMarkedWhereTheCurveIsNotWhereItIsStored)
{
    NoteData note;
    note.noteNumber = 60;
    note.startBeat = 2.0;
    note.lengthBeats = 4.0;
    note.pitchPoints = { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.0), PitchPoint (0.75, 5.0) };
    note.pitchPoints[2].origin = true;   // an automatic end point: the curve holds its last real value, 1
    roll->noteSelection.primaryNoteId = sequence.addNote (note);

    const auto shown = paintFrame();
    roll->displaySettings.pitchPointsHidden = true;
    const auto hidden = paintFrame();

    const int x = (int) (108.5f + 0.75f * 125.0f);
    const auto markedAround = [&] (int y)
    {
        for (int dx = -6; dx <= 6; ++dx)
            for (int dy = -6; dy <= 6; ++dy)
                if (shown.getPixelAt (x + dx, y + dy) != hidden.getPixelAt (x + dx, y + dy))
                    return true;
        return false;
    };

    EXPECT_TRUE (markedAround (350 - 20));
    EXPECT_FALSE (markedAround (350 - 100));
}

TEST_F (RollNoteLayer, APreQuantizeOutlineShowsOnlyForNotesTheQuantizeMoved)
{
    const int id = addNote (60, 4.0, 2.0);
    roll->displaySettings.cleanView = true;
    const int x = (int) roll->beatToX (5.0), y = 341;   // the outline's top edge, above the body
    const auto plain = paintFrame();

    struct Case { double shift; bool outlined; };
    for (const auto& c : { Case { 1.0e-3, true }, Case { 1.0e-7, false } })
    {
        NoteData before;
        before.id = id;
        before.noteNumber = 60;
        before.startBeat = 4.0 - c.shift;
        before.lengthBeats = 2.0;
        roll->toolPreviews->quantizeSnapshot = { before };
        EXPECT_EQ (paintFrame().getPixelAt (x, y) != plain.getPixelAt (x, y), c.outlined) << c.shift;
    }
}
