// The note menu's curve commands through the roll's dispatch (Paste Pitch, vibrato capture and its
// explanations, Change Design) and the re-rendering of expression LFOs over an edited curve.
#include "RollGestureSupport.h"

#include "model/CurveEvaluation.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "theme/ThemeManager.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollClipboards.h"

#include <gtest/gtest.h>
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/core/RollNoteEditSteps.h"

using namespace RollTestSupport;

namespace
{
// Runs note menu items by id through RollToolCommands on a roll backed by a real processor, then
// checks the note sequence, the status text and the design panel. The fixture's helper first syncs
// the roll with the sequence, then builds the menu context and counts the undo steps the command
// adds. The LFO test skips the menu: it stores a prepared note with replaceNote and calls
// RollNoteEditSteps directly. The using declarations open up the editor members that the tests set
// or read.
class CommandRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::noteSelection;
    using PianoRollEditor::clipboards;
    using PianoRollEditor::hoverHints;
    using PianoRollEditor::noteDesignPanel;
    using PianoRollEditor::panelFlags;
};

class NoteMenuCommands : public ProcessorRollTest<CommandRoll>
{
protected:
    /** Chooses the item for the note as the menu's callback would; returns the undo steps taken. */
    int choose (int noteId, int id)
    {
        // The tests edit the sequence directly, so the roll has to catch up before a context is
        // built from it.
        roll->syncNotesFromModel();
        // The note must exist in the sequence, because the result of findNote is dereferenced at
        // once. The x position lies 2 pixels right of the note's start, as if the menu had been
        // opened just inside it.
        const auto context = RollCoreSteps { *roll }.makeNoteMenuContext (noteId, roll->beatToX (sequence().findNote (noteId)->startBeat) + 2.0f);
        const auto before = sequence().getUndoCount();
        RollToolCommands { *roll }.handleNoteMenuResult (id, context);
        return (int) (sequence().getUndoCount() - before);
    }

    // The value shrinks as the clock runs, so callers check a range and not one exact number.
    int statusMsLeft() const { return (int) (roll->hoverHints->statusUntilMs - juce::Time::getMillisecondCounter()); }
};

// Two cycles over the whole note, each rising to +1 at a quarter and falling to -1 at three
// quarters. Tests override the type, times and anchors they need.
ExpressionLfoSpan pressureSpan (double depth)
{
    ExpressionLfoSpan span;
    span.type = (int) ExpressionKind::pressure;
    span.t0 = 0.0;
    span.t1 = 1.0;
    span.cycles = 2.0;
    span.depth = depth;
    span.shape = { { 0.0, 0.0 }, { 0.25, 1.0 }, { 0.75, -1.0 }, { 1.0, 0.0 } };
    return span;
}
} // namespace

// The copied pitch is absolute, while curve points are offsets from the note number. The curved
// note therefore keeps 60 and gets 62.5 - 60 = 2.5 on each point; the flat note has no points to
// carry the half semitone, so its number moves.
TEST_F (NoteMenuCommands, PastePitchFlattensCurvesAtTheCopiedPitchAndMovesFlatNotes)
{
    const int curved = sequence().addNoteAt (60, 0.0, 1.0);
    sequence().setPitchPoints (curved, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, -1.0 } });
    const int flat = sequence().addNoteAt (50, 2.0, 1.0);
    // An explicitly empty curve is what makes this the flat case.
    sequence().setPitchPoints (flat, {});
    roll->clipboards->copiedPitch = 62.5;
    roll->noteSelection.selectedNoteIds = { curved, flat };

    // The menu was opened on one note, but the paste reaches both selected notes within a single
    // undo step.
    EXPECT_EQ (choose (curved, 15), 1);
    const auto* note = sequence().findNote (curved);
    EXPECT_EQ (note->noteNumber, 60);
    for (const auto& p : note->pitchPoints)
        EXPECT_DOUBLE_EQ (p.value, 2.5);
    EXPECT_EQ (sequence().findNote (flat)->noteNumber, 63) << "62.5 rounds away from zero";
}

TEST_F (NoteMenuCommands, AFailedVibratoCaptureExplainsItselfForSixSeconds)
{
    // A sung wobble with six extrema (the start counts as a trough), one short of what a capture needs.
    const int wobbly = sequence().addNoteAt (60, 0.0, 2.0);
    std::vector<PitchPoint> points;
    // The 2.75 cycles turn at 0.25, 0.75, 1.25, 1.75 and 2.25 cycles, which with the start makes
    // six. The last sample sits on the trough at 2.75 and is not counted as a seventh.
    for (int i = 0; i < 120; ++i)
    {
        const double t = i / 119.0;
        points.emplace_back (t, 0.5 * std::sin (juce::MathConstants<double>::twoPi * 2.75 * t));
    }
    sequence().setPitchPoints (wobbly, points);

    EXPECT_EQ (choose (wobbly, 48), 1);
    EXPECT_EQ (roll->hoverHints->statusText, "No capture: only 6 swings detected");
    EXPECT_GT (statusMsLeft(), 5000);
    EXPECT_LE (statusMsLeft(), 6000);

    // A note that is gone still takes its undo step and reports no swings.
    const auto context = RollCoreSteps { *roll }.makeNoteMenuContext (wobbly, 0.0f);
    // The context was built while the note existed, so the command now runs with an id that
    // neither the sequence nor the roll can find.
    sequence().removeNote (wobbly);
    roll->syncNotesFromModel();
    roll->hoverHints->statusText = {};
    RollToolCommands { *roll }.handleNoteMenuResult (48, context);
    EXPECT_EQ (roll->hoverHints->statusText, "No capture: only 0 swings detected");
}

TEST_F (NoteMenuCommands, ChangeDesignStartsFromTheNotesOwnColoursElseTheThemesAccent)
{
    const int plain = sequence().addNoteAt (60, 0.0, 1.0);
    // Opening the design panel changes no note, hence no undo step.
    EXPECT_EQ (choose (plain, 6), 0);
    const auto accent = ThemeManager::instance().getCurrentTheme().accent;
    const juce::Colour shown (accent);
    EXPECT_TRUE (roll->panelFlags.noteDesignOpen);
    EXPECT_EQ (roll->noteDesignPanel->noteDesignNoteId, plain);
    EXPECT_EQ (roll->noteDesignPanel->designColourA, accent);
    const juce::Colour b (roll->noteDesignPanel->designColourB);
    // The cast drops the fraction: a red of 200 would give 153.8 and so 153.
    EXPECT_EQ (b.getRed(), (juce::uint8) (shown.getRed() * 0.7692308));
    EXPECT_EQ (b.getAlpha(), shown.getAlpha());
    // Filling in a second colour does not turn a plain note into a gradient.
    EXPECT_FALSE (roll->noteDesignPanel->designIsGradient);

    const int custom = sequence().addNoteAt (62, 2.0, 1.0);
    sequence().setNoteColours (custom, 0xff112233u, 0xff445566u);
    choose (custom, 6);
    EXPECT_EQ (roll->noteDesignPanel->designColourA, 0xff112233u);
    EXPECT_EQ (roll->noteDesignPanel->designColourB, 0xff445566u);
    EXPECT_TRUE (roll->noteDesignPanel->designIsGradient);
    EXPECT_FLOAT_EQ (roll->noteDesignPanel->designHue, juce::Colour (0xff112233u).getHue());
}

TEST_F (NoteMenuCommands, ExpressionLfosRenderOverTheirCurveAndFollowTheirAnchors)
{
    const int id = sequence().addNoteAt (60, 0.0, 4.0);
    NoteData note = *sequence().findNote (id);
    note.pressurePoints = { { 0.0, 0.5 }, { 0.2, 0.5 }, { 0.8, 0.5 }, { 1.0, 0.5 } };
    // With no pan points, the pan span below has no curve to render over.
    note.panPoints.clear();
    auto deep = pressureSpan (6.0);
    // The anchors are indices into pressurePoints. Points 1 and 2 lie at 0.2 and 0.8, and these
    // times replace the span's own 0 and 1.
    deep.ai0 = 1;
    deep.ai1 = 2;
    auto onPan = pressureSpan (2.0);
    onPan.type = (int) ExpressionKind::pan;
    // This single old point serves as a marker: it must survive, which shows that a skipped span
    // is not cleared either.
    onPan.renderedPoints = { { 0.5, 0.25 } };
    auto reversed = pressureSpan (1.0);
    // Anchors 2 and 1 would give a start of 0.8 and an end of 0.2, so the span must keep its own
    // 0.3 and 0.6.
    reversed.t0 = 0.3;
    reversed.t1 = 0.6;
    reversed.ai0 = 2;   // anchors that would turn the span round
    reversed.ai1 = 1;
    note.expressionLfoSpans = { deep, onPan, reversed };
    sequence().replaceNote (id, note);

    RollNoteEditSteps { *roll }.renderExpressionLfos (id);
    const auto* stored = sequence().findNote (id);
    ASSERT_EQ (stored->expressionLfoSpans.size(), 3u);

    const auto& rendered = stored->expressionLfoSpans[0];
    EXPECT_DOUBLE_EQ (rendered.t0, 0.2);
    EXPECT_DOUBLE_EQ (rendered.t1, 0.8);
    EXPECT_DOUBLE_EQ (rendered.startValue, 0.5);
    ASSERT_FALSE (rendered.renderedPoints.empty());
    // Each bound starts at the opposite end of the 0 to 1 range, so the rendered points themselves
    // have to pull it over.
    double lowest = 1.0, highest = 0.0;
    for (const auto& p : rendered.renderedPoints)
    {
        lowest = std::min (lowest, p.value);
        highest = std::max (highest, p.value);
        EXPECT_FALSE (p.origin);
    }
    EXPECT_NEAR (lowest, 0.0, 1e-9) << "depth 6 sweeps the whole range";
    EXPECT_NEAR (highest, 1.0, 1e-9);

    EXPECT_EQ (stored->expressionLfoSpans[1].renderedPoints.size(), 1u) << "an empty pan curve is skipped";
    EXPECT_DOUBLE_EQ (stored->expressionLfoSpans[2].t0, 0.3);
    EXPECT_DOUBLE_EQ (stored->expressionLfoSpans[2].t1, 0.6);

    // Moving an anchor point far moves the span with it.
    NoteData moved = *stored;
    moved.pressurePoints[2].time = 0.95;
    moved.pressurePoints[3].time = 1.0;
    sequence().replaceNote (id, moved);
    RollNoteEditSteps { *roll }.renderExpressionLfos (id);
    EXPECT_DOUBLE_EQ (sequence().findNote (id)->expressionLfoSpans[0].t1, 0.95);
}
