// What a note placed by a click takes from the roll: the expression defaults and the current note
// design for the note an end badge adds, and the design a plain Pencil press on a note adopts for
// the notes drawn after it.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"

using namespace RollTestSupport;

namespace
{
// Compares notes created by synthesised mouse events with the look the roll held at that moment.
// One test puts the roll by hand into the state of a pressed end badge and sends the release; the
// other sends two full Pencil clicks, first on a note and then on empty grid. Notes go into the
// store first and the roll is synced before any event, so that it knows them. The results are
// looked up in the store by pitch and start beat.
constexpr std::uint32_t kDesignBlue = 0xff0000ffu, kRed = 0xffff0000u, kGreen = 0xff00ff00u;

class LookRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::noteLook;
};

class RollPlacedNoteLook : public ProcessorRollTest<LookRoll>
{
protected:
    juce::MouseEvent event (juce::Point<float> at, juce::Point<float> pressedAt, juce::ModifierKeys mods)
    {
        const auto now = juce::Time::getCurrentTime();
        // The last argument says whether the mouse was dragged, and follows from the release being
        // away from the press position.
        return { juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                 roll.get(), roll.get(), now, pressedAt, now, 1, at != pressedAt };
    }

    void click (juce::Point<float> at)
    {
        roll->mouseDown (event (at, at, juce::ModifierKeys::leftButtonModifier));
        roll->mouseUp (event (at, at, {}));
    }

    // The pointer leads into the member copy of the notes, which the next call replaces, so a
    // result may be used just until then. Null when no note matches.
    const NoteData* noteAt (int number, double start)
    {
        notes = sequence().getNotes();
        for (const auto& n : notes)
            if (n.noteNumber == number && std::abs (n.startBeat - start) < 1e-9)
                return &n;
        return nullptr;
    }

    std::vector<NoteData> notes;
};
} // namespace

TEST_F (RollPlacedNoteLook, TheNoteAnEndBadgeClickAddsTakesTheExpressionDefaultsAndTheCurrentDesign)
{
    roll->noteLook.mpeDefaultsMode = 1;
    roll->noteLook.manualPressure = 0.7;
    roll->noteLook.currentDesign.valid = true;
    roll->noteLook.currentDesign.colourA = roll->noteLook.currentDesign.colourB = kDesignBlue;
    roll->noteLook.currentDesign.lineWidth = 3.0f;
    // Fills beats 1 to 3, so the release at beat 4 on pitch 64 falls on empty grid.
    const int curved = sequence().addNote (makeNote (60, 1.0, 2.0, { PitchPoint (0.0, 0.0), PitchPoint (1.0, 2.0) }));
    roll->syncNotesFromModel();
    roll->noteSelection.selectedNoteIds = { curved };
    roll->noteSelection.primaryNoteId = curved;
    // Stands in for the press on the badge; the release below finds it pending.
    roll->gesture->endBadgePressNoteId = curved;
    sequence().clearUndoHistory();

    const juce::Point<float> at { xOfBeat (4.0), yOfPitch (64) };
    roll->mouseUp (event (at, at, {}));

    const NoteData* added = noteAt (64, 4.0);
    ASSERT_NE (added, nullptr);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { added->id });
    // Checked first, since the loop over an empty list would pass without testing anything.
    ASSERT_FALSE (added->pressurePoints.empty());
    for (const auto& point : added->pressurePoints)
        EXPECT_DOUBLE_EQ (point.value, 0.7);
    EXPECT_EQ (added->colourA, kDesignBlue);
    EXPECT_FLOAT_EQ (added->lineWidth, 3.0f);
    // The note, its expression and its design must come back together with one undo.
    EXPECT_EQ (sequence().getUndoCount(), 1u);
}

TEST_F (RollPlacedNoteLook, APencilPressOnANoteMakesItsDesignTheOneNewNotesTake)
{
    roll->tool = PianoRollTool::pencil;
    const int pressed = sequence().addNote (makeNote (60, 1.0, 2.0));
    sequence().setNoteColours (pressed, kRed, kRed);
    sequence().setNoteUsesDefaultDesign (pressed, true);
    sequence().setNoteLineWidth (pressed, 3.0f);
    // Never pressed itself. It starts green and has the default-design flag set, which is what
    // lets the adopted red reach it.
    const int follower = sequence().addNote (makeNote (67, 6.0, 1.0));
    sequence().setNoteColours (follower, kGreen, kGreen);
    sequence().setNoteUsesDefaultDesign (follower, true);
    roll->syncNotesFromModel();

    // Beat 2 lies inside the pressed note, beats 1 to 3. The next click, at beat 10, hits nothing
    // and draws.
    click ({ xOfBeat (2.0), yOfPitch (60) });
    click ({ xOfBeat (10.0), yOfPitch (64) });

    const NoteData* drawn = noteAt (64, 10.0);
    ASSERT_NE (drawn, nullptr);
    EXPECT_EQ (drawn->colourA, kRed);
    EXPECT_FLOAT_EQ (drawn->lineWidth, 3.0f);
    // This lookup refreshes the fixture's copy, so `drawn` must not be read from here on.
    const NoteData* recoloured = noteAt (67, 6.0);
    ASSERT_NE (recoloured, nullptr);
    EXPECT_EQ (recoloured->colourA, kRed) << "a note that follows the current design follows the adopted colours";
}
