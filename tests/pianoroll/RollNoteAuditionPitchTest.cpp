// What an audition of a note sounds: its own pitch (the fine pitch plus the pitch curve where the
// audition starts) on every path that auditions a note, and the expression a new note would take.
#include "RollGestureSupport.h"

#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/core/RollNoteLook.h"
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
    }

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
