// What an audition of a note sounds: its own pitch (the fine pitch plus the pitch curve where the
// audition starts) on every path that auditions a note, and the expression a new note would take.
#include "RollGestureSupport.h"

#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/core/RollNoteLook.h"
#include "pianoroll/paint/RollPaintOverlays.h"
#include "pianoroll/mouse/RollGesture.h"

using namespace RollTestSupport;

namespace
{
using Lines = std::vector<std::string>;
const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

/** The pitch wheel the first note-on sounds with (the last wheel on its channel before it), as
    "chN wheel V", or "none". */
std::string wheelOfFirstNoteOn (const std::vector<juce::MidiMessage>& messages)
{
    for (size_t i = 0; i < messages.size(); ++i)
        if (messages[i].isNoteOn())
            for (size_t j = i; j-- > 0;)
                if (messages[j].isPitchWheel() && messages[j].getChannel() == messages[i].getChannel())
                    return describe (messages[j]);
    return "none";
}
} // namespace

class RollNoteAuditionPitch : public Gestures
{
protected:
    void SetUp() override
    {
        Gestures::SetUp();
        attachProcessor();
        paintOnce();
        initialScrollKey = roll->viewModel.scrollKey;
    }

    float initialScrollKey = 0.0f;

    void press (juce::Point<float> at, juce::ModifierKeys mods = left, int clicks = 1) { pressAt (at, mods, clicks); }

    /** A one-note sketch: note 60 from beat 1 to 5, the only and primary selection, nothing queued yet. */
    int onlyNote (double microPitch, std::vector<PitchPoint> pitchPoints)
    {
        store().clearNotes();
        NoteData note = makeNote (60, 1.0, 4.0, std::move (pitchPoints));
        note.microPitch = microPitch;
        const int id = add (note);
        roll->noteSelection.primaryNoteId = id;
        roll->noteSelection.selectedNoteIds = { id };
        roll->gesture->auditionNote = -1;
        // A transposition scrolls the view with the note; each run starts from the same view.
        roll->viewModel.scrollKey = initialScrollKey;
        paintOnce();
        queuedAuditions();
        return id;
    }

    enum class Path { pencilBody, shiftCopy, panLanePoint, transposeKey };

    static const char* pathName (Path path)
    {
        switch (path)
        {
            case Path::pencilBody:   return "a Pencil press on the note's body";
            case Path::shiftCopy:    return "a Shift press that copies the note";
            case Path::panLanePoint: return "a press on the note's pan point in its lane";
            case Path::transposeKey: return "a transposition by the arrow key";
        }
        return "";
    }

    /** Runs one path that auditions the only note (drawn `rowOffset` semitones above its row) and
        returns what it queued. */
    std::vector<juce::MidiMessage> run (Path path, double rowOffset)
    {
        roll->tool = PianoRollTool::pencil;
        const juce::Point<float> body { xOfBeat (3.0), yOfPitch (60.0 + rowOffset) };

        switch (path)
        {
            case Path::pencilBody:
                press (body);
                break;
            case Path::shiftCopy:
                press (body, left.withFlags (juce::ModifierKeys::shiftModifier));
                break;
            case Path::panLanePoint:
            {
                roll->quickSettings.curveLayer = 1;
                store().setPanPoints (roll->noteSelection.primaryNoteId, { PitchPoint (0.0, 0.5), PitchPoint (1.0, 0.5) });
                roll->syncNotesFromModel();
                queuedAuditions();
                press ({ xOfBeat (1.0), yOfPitch (60) - 2.5f * kRowHeight });
                roll->quickSettings.curveLayer = 0;
                break;
            }
            case Path::transposeKey:
                roll->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));
                break;
        }

        return queuedAuditions();
    }
};

// With the bend range at 48: 8192 / 48 x 0.5 = 85.33 (8277); x 1 = 170.67 (8363); x 1.5 = 256 (8448).
TEST_F (RollNoteAuditionPitch, EveryPressThatAuditionsANoteBendsToItsFinePitchPlusItsCurve)
{
    ASSERT_EQ (processor->mpePitchBendRange.load(), 48);

    struct Sounding
    {
        const char* what;
        double micro;
        std::vector<PitchPoint> curve;
        std::string wheel;
    };

    const Sounding notes[] = {
        { "fine pitch +0.5, no curve", 0.5, {}, "8277" },
        { "a flat +1 curve", 0.0, { { 0.0, 1.0 }, { 1.0, 1.0 } }, "8363" },
        { "fine pitch +0.5 on a flat +1 curve", 0.5, { { 0.0, 1.0 }, { 1.0, 1.0 } }, "8448" },
    };

    const std::pair<Path, const char*> paths[] = {
        { Path::pencilBody, "ch16" }, { Path::shiftCopy, "ch16" }, { Path::panLanePoint, "ch16" }, { Path::transposeKey, "ch2" },
    };

    for (const auto& path : paths)
        for (const auto& s : notes)
        {
            SCOPED_TRACE (std::string (pathName (path.first)) + ", " + s.what);
            onlyNote (s.micro, s.curve);
            const auto sent = run (path.first, s.micro + (s.curve.empty() ? 0.0 : 1.0));
            EXPECT_EQ (wheelOfFirstNoteOn (sent), std::string (path.second) + " wheel " + s.wheel);
            release ({ xOfBeat (3.0), yOfPitch (60) }, { xOfBeat (3.0), yOfPitch (60) });
        }
}

TEST_F (RollNoteAuditionPitch, AGroupDragSoundsEachNoteAtItsPitchWithTheDefaultsANewNoteWouldTake)
{
    roll->tool = PianoRollTool::select;
    roll->noteLook.mpeDefaultsMode = 1;
    roll->noteLook.manualPan = 0.0;
    roll->noteLook.manualSlide = 0.0;
    roll->noteLook.manualPressure = 0.0;

    NoteData fine = makeNote (60, 1.0, 2.0);
    fine.microPitch = 0.5;
    NoteData coloured = makeNote (64, 1.0, 2.0);
    coloured.panPoints = { PitchPoint (0.0, 0.9), PitchPoint (1.0, 0.9) };   // its own pan is not what sounds
    coloured.pressurePoints = { PitchPoint (0.0, 0.6), PitchPoint (1.0, 0.6) };
    const int a = add (fine);
    const int b = add (coloured);
    const int c = add (makeNote (67, 1.0, 2.0));
    const int d = add (makeNote (71, 1.0, 2.0, { { 0.0, 1.0 }, { 1.0, 1.0 } }));
    roll->noteSelection.selectedNoteIds = { a, b, c, d };
    paintOnce();
    queuedAuditions();

    press ({ xOfBeat (2.0), yOfPitch (67) });

    ASSERT_TRUE (roll->gesture->groupDragActive);
    const auto channel = [] (int ch, int number, int wheel) {
        const auto p = "ch" + std::to_string (ch) + " ";
        return Lines { p + "wheel " + std::to_string (wheel), p + "cc10 0", p + "cc74 0", p + "pressure 0",
                       p + "note-on " + std::to_string (number) + " v80" };
    };
    Lines expected;
    for (const auto& part : { channel (2, 60, 8277), channel (3, 64, 8192), channel (4, 67, 8192), channel (5, 71, 8363) })
        expected.insert (expected.end(), part.begin(), part.end());
    EXPECT_EQ (describe (queuedAuditions()), expected);
    EXPECT_EQ (roll->gesture->heldAuditionNotes.size(), 4u);
    EXPECT_EQ (roll->gesture->heldAuditionNotes.front().baseBend, 8277) << "the drag re-bends from the note's own pitch";
}

//==================================================================================================
// The pitch wheel of a note's audition: 8192 + lround (8192 / range x (fine pitch + curve at t)),
// the range being the processor's bend range within 1..96 (48 without a processor), within 0..16383.
TEST_F (RollNoteAuditionPitch, ThePitchWheelOfANoteFollowsTheBendRangeAndStaysWithinTheWheel)
{
    // A curve that leaves 0 and comes back with handles: at t 0.5 it is 1.5 semitones high
    // (straight lines between the points would give 0).
    PitchPoint rise (0.0, 0.0), fall (1.0, 0.0);
    rise.handleOutX = 0.25;
    rise.handleOutY = 2.0;
    fall.handleInX = -0.25;
    fall.handleInY = 2.0;

    struct Case
    {
        const char* what;
        int range;
        double micro;
        std::vector<PitchPoint> curve;
        double t;
        int wheel;
    };

    const Case cases[] = {
        { "+1 at range 48", 48, 1.0, {}, 0.0, 8363 },
        { "+48 at range 48 (16384 kept in)", 48, 48.0, {}, 0.0, 16383 },
        { "-48 at range 48", 48, -48.0, {}, 0.0, 0 },
        { "+0.5 at range 48", 48, 0.5, {}, 0.0, 8277 },
        { "+0.5 at range 12", 12, 0.5, {}, 0.0, 8533 },
        { "+0.5 at range 96", 96, 0.5, {}, 0.0, 8235 },
        { "+0.5 at range 200 (taken as 96)", 200, 0.5, {}, 0.0, 8235 },
        { "+0.5 at range 0 (taken as 1)", 0, 0.5, {}, 0.0, 12288 },
        { "-0.5 at range -3 (taken as 1)", -3, -0.5, {}, 0.0, 4096 },
        { "fine pitch at the edge plus a curve past it", 48, 0.75, { { 0.0, 47.5 }, { 1.0, 47.5 } }, 0.5, 16383 },
        { "fine pitch at the low edge plus a curve below it", 48, -0.75, { { 0.0, -47.5 }, { 1.0, -47.5 } }, 0.5, 0 },
        { "a curve with handles, halfway", 48, 0.0, { rise, fall }, 0.5, 8448 },
        { "a curve with handles, halfway, with fine pitch", 12, -0.25, { rise, fall }, 0.5, 8192 + 853 },
        { "a rising line read before the note (t clamped to 0)", 48, 0.0, { { 0.0, 0.0 }, { 1.0, 2.0 } }, -3.0, 8192 },
        { "a rising line read past the note (t clamped to 1)", 48, 0.0, { { 0.0, 0.0 }, { 1.0, 2.0 } }, 7.0, 8533 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor->mpePitchBendRange.store (c.range);
        NoteData note = makeNote (60, 1.0, 4.0, c.curve);
        note.microPitch = c.micro;
        EXPECT_EQ (RollAuditions { *roll }.pitchWheelValueForNoteAt (note, c.t), c.wheel);
    }

    // A note of no length is read at its start as much as at its end: nothing divides by its length.
    processor->mpePitchBendRange.store (48);
    NoteData empty = makeNote (60, 1.0, 0.0, { { 0.0, 1.0 }, { 1.0, 1.0 } });
    EXPECT_EQ (RollAuditions { *roll }.pitchWheelValueForNoteAt (empty, 0.5), 8363);
}

TEST_F (RollNoteAuditionPitch, WithoutAProcessorTheWheelIsReckonedOnABendRangeOf48)
{
    roll->setProcessor (nullptr);
    NoteData note = makeNote (60, 1.0, 4.0);
    note.microPitch = 1.0;
    EXPECT_EQ (RollAuditions { *roll }.pitchWheelValueForNoteAt (note, 0.0), 8363);
    roll->setProcessor (processor.get());
}

TEST_F (RollNoteAuditionPitch, EveryPathSoundsTheFinePitchOnTheBendRangeOfTheMoment)
{
    // Fine pitch +0.5: 8192 / 12 x 0.5 = 341.33; / 96 = 42.67; a range of 0 counts as 1 (4096).
    const std::pair<int, int> ranges[] = { { 12, 8533 }, { 96, 8235 }, { 0, 12288 } };
    const std::pair<Path, const char*> paths[] = {
        { Path::pencilBody, "ch16" }, { Path::shiftCopy, "ch16" }, { Path::panLanePoint, "ch16" }, { Path::transposeKey, "ch2" },
    };

    for (const auto& [range, wheel] : ranges)
        for (const auto& path : paths)
        {
            SCOPED_TRACE (std::string (pathName (path.first)) + ", range " + std::to_string (range));
            processor->mpePitchBendRange.store (range);
            onlyNote (0.5, {});
            EXPECT_EQ (wheelOfFirstNoteOn (run (path.first, 0.5)), std::string (path.second) + " wheel " + std::to_string (wheel));
            release ({ xOfBeat (3.0), yOfPitch (60) }, { xOfBeat (3.0), yOfPitch (60) });
        }
}

TEST_F (RollNoteAuditionPitch, APencilPressThatMovesTheBoxedSelectionSoundsTheNoteAtItsPitch)
{
    roll->tool = PianoRollTool::pencil;
    onlyNote (0.5, { { 0.0, 1.0 }, { 1.0, 1.0 } });
    roll->gesture->transformBoxVisible = true;

    press ({ xOfBeat (2.0), yOfPitch (61.5) });

    ASSERT_TRUE (roll->gesture->boxMoveActive);
    EXPECT_EQ (describe (queuedAuditions()),
               (Lines { "ch16 wheel 8448", "ch16 cc10 64", "ch16 cc74 64", "ch16 pressure 127", "ch16 note-on 60 v80" }));
}

TEST_F (RollNoteAuditionPitch, ASecondPressOnAnotherNoteEndsTheFirstAndSoundsTheSecondAtItsPitch)
{
    roll->tool = PianoRollTool::pencil;
    store().clearNotes();
    NoteData first = makeNote (60, 1.0, 4.0);
    first.microPitch = 0.5;
    NoteData second = makeNote (64, 1.0, 4.0);
    second.microPitch = -0.25;   // 8192 / 48 x -0.25 = -42.67
    add (first);
    add (second);
    paintOnce();
    queuedAuditions();

    press ({ xOfBeat (3.0), yOfPitch (60.5) });
    EXPECT_EQ (wheelOfFirstNoteOn (queuedAuditions()), "ch16 wheel 8277");

    press ({ xOfBeat (3.0), yOfPitch (63.75) });
    EXPECT_EQ (describe (queuedAuditions()),
               (Lines { "ch16 note-off 60", "ch16 wheel 8149", "ch16 cc10 64", "ch16 cc74 64", "ch16 pressure 127", "ch16 note-on 64 v80" }));
}

//==================================================================================================
class RollGroupDragAudition : public RollNoteAuditionPitch
{
protected:
    /** Four selected notes from beat 1 to 3 (60 with fine pitch +0.5, 64 with its own pan and
        pressure, 67, and 71 on a flat +1 curve), the Select tool, nothing queued yet. */
    std::vector<int> fourSelected()
    {
        roll->tool = PianoRollTool::select;
        store().clearNotes();
        NoteData fine = makeNote (60, 1.0, 2.0);
        fine.microPitch = 0.5;
        NoteData coloured = makeNote (64, 1.0, 2.0);
        coloured.panPoints = { PitchPoint (0.0, 0.9), PitchPoint (1.0, 0.9) };
        coloured.slidePoints = { PitchPoint (0.0, 0.1), PitchPoint (1.0, 0.1) };
        coloured.pressurePoints = { PitchPoint (0.0, 0.6), PitchPoint (1.0, 0.6) };
        std::vector<int> ids { add (fine), add (coloured), add (makeNote (67, 1.0, 2.0)),
                               add (makeNote (71, 1.0, 2.0, { { 0.0, 1.0 }, { 1.0, 1.0 } })) };
        roll->noteSelection.selectedNoteIds = { ids.begin(), ids.end() };
        paintOnce();
        queuedAuditions();
        return ids;
    }

    static Lines held (int ch, int number, int wheel, const char* pan, const char* slide, const char* pressure)
    {
        const auto p = "ch" + std::to_string (ch) + " ";
        return { p + "wheel " + std::to_string (wheel), p + "cc10 " + pan, p + "cc74 " + slide, p + "pressure " + pressure,
                 p + "note-on " + std::to_string (number) + " v80" };
    }

    static Lines wheels (const std::vector<std::pair<int, int>>& channelWheels)
    {
        Lines out;
        for (const auto& [ch, wheel] : channelWheels)
            out.push_back ("ch" + std::to_string (ch) + " wheel " + std::to_string (wheel));
        return out;
    }
};

TEST_F (RollGroupDragAudition, InAutoModeEveryNoteSoundsWithTheAutomaticDefaults)
{
    fourSelected();
    roll->noteLook.mpeDefaultsMode = 0;
    roll->noteLook.autoPan = 0.25;        // 31.75 -> 32
    roll->noteLook.autoSlide = 0.75;      // 95.25 -> 95
    roll->noteLook.autoPressure = 0.5;    // 63.5 -> 64
    roll->noteLook.manualPan = roll->noteLook.manualSlide = roll->noteLook.manualPressure = 0.0;

    press ({ xOfBeat (2.0), yOfPitch (67) });

    Lines expected;
    for (const auto& part : { held (2, 60, 8277, "32", "95", "64"), held (3, 64, 8192, "32", "95", "64"),
                              held (4, 67, 8192, "32", "95", "64"), held (5, 71, 8363, "32", "95", "64") })
        expected.insert (expected.end(), part.begin(), part.end());
    EXPECT_EQ (describe (queuedAuditions()), expected);
}

TEST_F (RollGroupDragAudition, OfTenSelectedNotesOnlyTheFirstEightSoundOnChannelsTwoToNine)
{
    roll->tool = PianoRollTool::select;
    store().clearNotes();
    std::set<int> ids;
    for (int i = 0; i < 10; ++i)
    {
        NoteData note = makeNote (50 + 2 * i, 1.0, 2.0);
        note.microPitch = 0.5;
        ids.insert (add (note));
    }
    roll->noteSelection.selectedNoteIds = ids;
    paintOnce();
    queuedAuditions();

    press ({ xOfBeat (2.0), yOfPitch (60) });

    std::vector<int> order;
    for (const auto& note : roll->localNotes)
        order.push_back (note.noteNumber);

    Lines expected;
    for (int ch = 2; ch <= 9; ++ch)
    {
        const auto part = held (ch, order[(size_t) ch - 2], 8277, "64", "64", "127");
        expected.insert (expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ (describe (queuedAuditions()), expected);
    ASSERT_EQ (roll->gesture->heldAuditionNotes.size(), 8u);
    EXPECT_EQ (roll->gesture->heldAuditionNotes.back().channel, 9);
}

TEST_F (RollGroupDragAudition, EachDragStepBendsTheHeldNotesFromTheirOwnPitchAndTheReleaseCentresThem)
{
    fourSelected();
    const juce::Point<float> at { xOfBeat (2.0), yOfPitch (67) };
    press (at);
    queuedAuditions();

    // Two rows up: 8192 / 48 x 2 = 341.33 -> 341 on top of each note's own wheel.
    drag ({ at.x, yOfPitch (69) }, at);
    EXPECT_EQ (describe (queuedAuditions()), wheels ({ { 2, 8618 }, { 3, 8533 }, { 4, 8533 }, { 5, 8704 } }));

    // A second step is measured from the press again, not from the first step: three rows, 512.
    drag ({ at.x, yOfPitch (70) }, at);
    EXPECT_EQ (describe (queuedAuditions()), wheels ({ { 2, 8789 }, { 3, 8704 }, { 4, 8704 }, { 5, 8875 } }));

    release ({ at.x, yOfPitch (70) }, at);
    EXPECT_EQ (describe (queuedAuditions()),
               (Lines { "ch2 note-off 60", "ch2 wheel 8192", "ch3 note-off 64", "ch3 wheel 8192", "ch4 note-off 67", "ch4 wheel 8192",
                        "ch5 note-off 71", "ch5 wheel 8192", "ch16 cc120 0", "ch16 cc123 0" }));
    EXPECT_TRUE (roll->gesture->heldAuditionNotes.empty());
}

TEST_F (RollGroupDragAudition, ASecondDragOfTheMovedNotesSoundsThemWhereTheyNowAre)
{
    fourSelected();
    const juce::Point<float> at { xOfBeat (2.0), yOfPitch (67) };
    press (at);
    drag ({ at.x, yOfPitch (70) }, at);
    release ({ at.x, yOfPitch (70) }, at);
    paintOnce();
    queuedAuditions();

    const juce::Point<float> again { xOfBeat (2.0), yOfPitch (70) };
    press (again);

    ASSERT_TRUE (roll->gesture->groupDragActive);
    Lines expected;
    for (const auto& part : { held (2, 63, 8277, "64", "64", "127"), held (3, 67, 8192, "64", "64", "127"),
                              held (4, 70, 8192, "64", "64", "127"), held (5, 74, 8363, "64", "64", "127") })
        expected.insert (expected.end(), part.begin(), part.end());
    EXPECT_EQ (describe (queuedAuditions()), expected);

    drag ({ again.x, yOfPitch (69) }, again);
    EXPECT_EQ (describe (queuedAuditions()), wheels ({ { 2, 8106 }, { 3, 8021 }, { 4, 8021 }, { 5, 8192 } }));
}

TEST_F (RollGroupDragAudition, TheDragBendStaysWithinTheWheel)
{
    // A bend range of 2: 4096 per semitone.
    processor->mpePitchBendRange.store (2);
    roll->tool = PianoRollTool::select;
    store().clearNotes();
    NoteData high = makeNote (60, 1.0, 2.0);
    high.microPitch = 1.5;    // 14336
    NoteData low = makeNote (64, 1.0, 2.0);
    low.microPitch = -1.5;    // 2048
    roll->noteSelection.selectedNoteIds = { add (high), add (low) };
    paintOnce();
    queuedAuditions();

    const juce::Point<float> at { xOfBeat (2.0), yOfPitch (62.5) };
    press (at);
    ASSERT_TRUE (roll->gesture->groupDragActive);
    EXPECT_EQ (roll->gesture->heldAuditionNotes.front().baseBend, 14336);
    EXPECT_EQ (roll->gesture->heldAuditionNotes.back().baseBend, 2048);
    queuedAuditions();

    drag ({ at.x, yOfPitch (63.5) }, at);
    EXPECT_EQ (describe (queuedAuditions()), wheels ({ { 2, 16383 }, { 3, 6144 } }));
    drag ({ at.x, yOfPitch (61.5) }, at);
    EXPECT_EQ (describe (queuedAuditions()), wheels ({ { 2, 10240 }, { 3, 0 } }));
}

//==================================================================================================
/** The pitch wheel the preview channel is left at once everything queued has played, or "none". */
static std::string lastWheelOn16 (const std::vector<juce::MidiMessage>& messages)
{
    for (auto m = messages.rbegin(); m != messages.rend(); ++m)
        if (m->isPitchWheel() && m->getChannel() == GlimmerodeAudioProcessor::kPreviewChannel)
            return describe (*m);
    return "none";
}

// The note has fine pitch +0.5 over a flat +1 curve: it sounds 1.5 semitones up, 8448 at range 48.
TEST_F (RollNoteAuditionPitch, APressThatHoldsOnACurveLeavesTheNoteSoundingWithItsFinePitch)
{
    roll->tool = PianoRollTool::pencil;
    onlyNote (0.5, { { 0.0, 1.0 }, { 1.0, 1.0 } });

    press ({ xOfBeat (3.0), yOfPitch (61.5) });

    ASSERT_EQ (roll->paintOverlays->holdNoteId, roll->noteSelection.primaryNoteId) << "the press holds on the curve";
    EXPECT_EQ (lastWheelOn16 (queuedAuditions()), "ch16 wheel 8448");
    EXPECT_EQ (roll->gesture->lastAuditionPitch, 61) << "the key column lights the point's semitone";
}

TEST_F (RollNoteAuditionPitch, APressOnAPitchPointSoundsThePointWithTheNotesFinePitchWhateverTheTool)
{
    for (const auto tool : { PianoRollTool::pencil, PianoRollTool::point })
    {
        SCOPED_TRACE (tool == PianoRollTool::pencil ? "Pencil" : "Point");
        roll->tool = tool;
        onlyNote (0.5, { { 0.0, 1.0 }, { 0.5, 1.0 }, { 1.0, 1.0 } });

        press ({ xOfBeat (3.0), yOfPitch (61.5) });

        ASSERT_TRUE (roll->gesture->pointDragActive);
        EXPECT_EQ (roll->gesture->pointDragIndex, 1);
        EXPECT_EQ (wheelOfFirstNoteOn (queuedAuditions()), "ch16 wheel 8448");
        release ({ xOfBeat (3.0), yOfPitch (61.5) }, { xOfBeat (3.0), yOfPitch (61.5) });
    }
}

TEST_F (RollGroupDragAudition, AGroupDragEndsWhatATranspositionStillSoundsOnTheSameChannels)
{
    roll->tool = PianoRollTool::select;
    store().clearNotes();
    roll->noteSelection.selectedNoteIds = { add (makeNote (60, 1.0, 2.0)), add (makeNote (64, 1.0, 2.0)) };
    roll->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));
    ASSERT_EQ (roll->keyboardState->auditionList.size(), 2u);
    roll->viewModel.scrollKey = initialScrollKey;
    paintOnce();
    queuedAuditions();

    press ({ xOfBeat (2.0), yOfPitch (61) });

    ASSERT_TRUE (roll->gesture->groupDragActive);
    Lines expected { "ch2 note-off 61", "ch2 wheel 8192", "ch3 note-off 65", "ch3 wheel 8192" };
    for (const auto& part : { held (2, 61, 8192, "64", "64", "127"), held (3, 65, 8192, "64", "64", "127") })
        expected.insert (expected.end(), part.begin(), part.end());
    EXPECT_EQ (describe (queuedAuditions()), expected);
    EXPECT_TRUE (roll->keyboardState->auditionList.empty())
        << "the transposition's late note-offs find nothing to end: they must not centre the held notes' wheels";
}

TEST_F (RollGroupDragAudition, ASingleSelectedNoteMovesWithTheSelectToolWithoutAudition)
{
    roll->tool = PianoRollTool::select;
    store().clearNotes();
    NoteData note = makeNote (60, 1.0, 2.0);
    note.microPitch = 0.5;
    roll->noteSelection.selectedNoteIds = { add (note) };
    paintOnce();
    queuedAuditions();

    press ({ xOfBeat (1.5), yOfPitch (60.5) });   // off the box's handles, which sit at its middle

    ASSERT_TRUE (roll->gesture->groupDragActive);
    EXPECT_TRUE (queuedAuditions().empty());
    EXPECT_TRUE (roll->gesture->heldAuditionNotes.empty());
}

TEST_F (RollNoteAuditionPitch, ATranspositionSoundsTheManualDefaultsWithTheNotesPitch)
{
    roll->noteLook.mpeDefaultsMode = 1;
    roll->noteLook.manualPan = 0.0;
    roll->noteLook.manualSlide = 1.0;
    roll->noteLook.manualPressure = 0.25;   // 31.75 -> 32
    onlyNote (0.5, { { 0.0, 1.0 }, { 1.0, 1.0 } });

    EXPECT_EQ (describe (run (Path::transposeKey, 1.5)),
               (Lines { "ch2 wheel 8448", "ch2 cc10 0", "ch2 cc74 127", "ch2 pressure 32", "ch2 note-on 61 v80" }));
}

//==================================================================================================
// A drag that follows the note it auditions bends from the note's own pitch: where the drag puts
// its row or its curve, plus its fine pitch. Range 48: 8192 / 48 = 170.67 per semitone.
TEST_F (RollNoteAuditionPitch, EveryDragThatFollowsANoteBendsToItsFinePitchPlusItsCurve)
{
    ASSERT_EQ (processor->mpePitchBendRange.load(), 48);

    const struct
    {
        const char* what;
        PianoRollTool tool;
        double micro;
        std::vector<PitchPoint> curve;
        double pressPitch, dragPitch;
        std::string wheel;
    } cases[] = {
        // Row 61 + 0.5 - 60 = 1.5 semitones: 256.
        { "the body moved a row up, fine pitch +0.5", PianoRollTool::pencil, 0.5, {}, 60.5, 61.5, "ch16 wheel 8448" },
        // Row 59 + 0.5 - 60 = -0.5: -85.33.
        { "the body moved a row down, fine pitch +0.5", PianoRollTool::pencil, 0.5, {}, 60.5, 59.5, "ch16 wheel 8107" },
        // Row 61 - 0.25 - 60 = 0.75: 128.
        { "the body moved a row up, fine pitch -0.25", PianoRollTool::pencil, -0.25, {}, 59.75, 60.75, "ch16 wheel 8320" },
        // The held segment goes from +1 to +2 over fine pitch +0.5: 2.5 semitones, 426.67.
        { "a held segment moved a semitone up", PianoRollTool::pencil, 0.5, { { 0.0, 1.0 }, { 1.0, 1.0 } }, 61.5, 62.5, "ch16 wheel 8619" },
        // The middle point, +1 over fine pitch +0.25, dragged a semitone up: pitch snap lands it on
        // 62, +1.75 over the fine pitch, so the note sounds 2 semitones up: 341.33.
        { "a pitch point dragged a semitone up", PianoRollTool::point, 0.25, { { 0.0, 1.0 }, { 0.5, 1.0 }, { 1.0, 1.0 } }, 61.25, 62.25,
          "ch16 wheel 8533" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        roll->tool = c.tool;
        onlyNote (c.micro, c.curve);
        const juce::Point<float> at { xOfBeat (3.0), yOfPitch (c.pressPitch) };
        press (at);
        queuedAuditions();

        drag ({ at.x, yOfPitch (c.dragPitch) }, at);
        EXPECT_EQ (lastWheelOn16 (queuedAuditions()), c.wheel);
        release ({ at.x, yOfPitch (c.dragPitch) }, at);
    }
}

// A Pencil press on a selected segment drags the selected points together (more than two selected
// points show the transform box, which takes presses inside it). The audition follows the grabbed
// point over the note's fine pitch, as the drag of one point does.
TEST_F (RollNoteAuditionPitch, PointsDraggedTogetherFromASelectedSegmentBendToTheGrabbedPointOverTheFinePitch)
{
    ASSERT_EQ (processor->mpePitchBendRange.load(), 48);
    roll->tool = PianoRollTool::pencil;
    const int id = onlyNote (0.25, { { 0.0, 1.0 }, { 0.5, 1.0 }, { 1.0, 1.0 } });

    // The first press selects the segment between the first two points, the second grabs them.
    const juce::Point<float> onSegment { xOfBeat (2.0), yOfPitch (61.25) };
    press (onSegment);
    release (onSegment, onSegment);
    ASSERT_EQ (roll->noteSelection.selectedPoints, (std::set<std::pair<int, int>> { { id, 0 }, { id, 1 } }));
    press (onSegment);
    ASSERT_TRUE (roll->gesture->pointDragActive && roll->gesture->pointGroupDrag) << "the press on the selected segment grabs its points";
    queuedAuditions();

    // Pitch snap moves the grabbed points a whole semitone, from 1 to 2 over the fine pitch +0.25:
    // the note plays 2.25 semitones up, and sounds so, 8192 / 48 x 2.25 = 384.
    drag ({ onSegment.x, yOfPitch (62.25) }, onSegment);
    Lines wheels;
    for (const auto& m : queuedAuditions())
        if (m.isPitchWheel())
            wheels.push_back (describe (m));
    ASSERT_FALSE (wheels.empty());
    for (const auto& wheel : wheels)
        EXPECT_EQ (wheel, "ch16 wheel 8576") << "no step of the drag sounds another pitch";
    EXPECT_EQ (roll->gesture->lastAuditionPitch, 62);
    const auto points = stored (id).pitchPoints;
    ASSERT_EQ (points.size(), 3u);
    EXPECT_EQ (points[0].value, 2.0) << "both selected points moved a semitone";
    EXPECT_EQ (points[1].value, 2.0);
    EXPECT_EQ (points[2].value, 1.0) << "the third stayed";
    release ({ onSegment.x, yOfPitch (62.25) }, onSegment);
}

//==================================================================================================
/** Tuning snap on with every key 25 cents flat: a new note gets a flat curve of -0.25. */
static void tuneEveryKeyAQuarterFlat (ProbeRoll& roll)
{
    roll.tuningState.tuneSnapOn = true;
    roll.tuningState.tuningLoaded = true;
    roll.tuningState.tuneSnapHz = 440.0;
    roll.tuningState.currentTuning.rootDependent = false;
    roll.tuningState.currentTuning.numIntervals = 12;
    roll.tuningState.currentTuning.centOffsets = std::vector<double> (12, -25.0);
}

// -0.25 semitone: 8192 / 48 x -0.25 = -42.67, so 8149.
TEST_F (RollNoteAuditionPitch, ANewNoteUnderTuningSnapSoundsTunedWhenDrawnAndWhenDraggedToAnotherRow)
{
    roll->tool = PianoRollTool::pencil;
    store().clearNotes();
    roll->syncNotesFromModel();
    tuneEveryKeyAQuarterFlat (*roll);
    paintOnce();
    queuedAuditions();

    const juce::Point<float> at { xOfBeat (2.0), yOfPitch (60) };
    press (at);
    ASSERT_TRUE (roll->gesture->pencilDragActive);
    ASSERT_FALSE (stored (roll->gesture->pencilNoteId).pitchPoints.empty()) << "the new note is tuned";
    EXPECT_EQ (wheelOfFirstNoteOn (queuedAuditions()), "ch16 wheel 8149");

    drag ({ at.x, yOfPitch (61) }, at);
    EXPECT_EQ (describe (queuedAuditions()),
               (Lines { "ch16 note-off 60", "ch16 wheel 8149", "ch16 cc10 64", "ch16 cc74 64", "ch16 pressure 127", "ch16 note-on 61 v80" }));
}

TEST_F (RollGroupDragAudition, ATranspositionDuringAGroupDragEndsTheHeldNotesBeforeItSoundsOnTheirChannels)
{
    fourSelected();
    press ({ xOfBeat (2.0), yOfPitch (67) });
    ASSERT_TRUE (roll->gesture->groupDragActive);
    ASSERT_EQ (roll->gesture->heldAuditionNotes.size(), 4u);
    queuedAuditions();

    roll->keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0));

    Lines expected { "ch2 note-off 60", "ch2 wheel 8192", "ch3 note-off 64", "ch3 wheel 8192",
                     "ch4 note-off 67", "ch4 wheel 8192", "ch5 note-off 71", "ch5 wheel 8192" };
    for (const auto& part : { held (2, 61, 8277, "64", "64", "127"), held (3, 65, 8192, "64", "64", "127"),
                              held (4, 68, 8192, "64", "64", "127"), held (5, 72, 8363, "64", "64", "127") })
        expected.insert (expected.end(), part.begin(), part.end());
    EXPECT_EQ (describe (queuedAuditions()), expected);
    EXPECT_TRUE (roll->gesture->heldAuditionNotes.empty()) << "the drag's next steps bend nothing the transposition sounds";
}
