// The roll's exact-pitch panels: Set Pitch (note name or frequency against a reference, on points
// and whole notes, one undo step), Tuning Snap (the list of every tuning under its category headers,
// its presses and wheel) and the MPE expression defaults (their sliders and what the auditions send).
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/panels/RollPanelSteps.h"
#include "pianoroll/panels/SidePanelLayouts.h"
#include "pianoroll/tools/NoteToolState.h"
#include "settings/UserSettings.h"
#include "tuning/TuningFiles.h"
#include "pianoroll/panels/RollSettingsPanels.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollNoteEditSteps.h"
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/core/RollAuditions.h"
#include "pianoroll/panels/RollPanelCommands.h"

using namespace RollTestSupport;

namespace
{
// The using-declarations make inherited editor state public without changing any behaviour, so the
// tests can open panels by flag, read their layouts and look at the state that the presses leave
// behind.
class PanelRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::noteLook;
    using PianoRollEditor::gridState;
    using PianoRollEditor::recordingPanels;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::settingsPanels;
};

// Fixture for the three panels. Its helpers feed mouse events straight into the roll's handlers at
// positions taken from the panels' own layouts, so a test presses what the panel says is there
// instead of fixed coordinates.
class TuningPanels : public ProcessorRollTest<PanelRoll>
{
protected:
    // The root source goes back to 0 because the settings outlive the test. The message loop then
    // runs while the roll still exists, so the base class must be torn down last.
    void TearDown() override
    {
        UserSettings::instance().jiRootSource = 0;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);   // released fields go
        ProcessorRollTest<PanelRoll>::TearDown();
    }

    // Every note starts at beat 0 and lasts two beats, so several notes added in one test sound
    // together. The fine offset is set before the note enters the sequence, and the roll is synced
    // so that it knows the id returned.
    int add (int number, std::vector<PitchPoint> points = {}, double micro = 0.0)
    {
        auto n = makeNote (number, 0.0, 2.0, std::move (points));
        n.microPitch = micro;
        const int id = sequence().addNote (n);
        roll->syncNotesFromModel();
        return id;
    }

    // The lookup is dereferenced at once, so the id must belong to a note still in the sequence.
    // Call it again after an edit instead of holding on to the reference.
    const NoteData& note (int id) { return *sequence().findNote (id); }
    NoteToolState& tools() { return roll->getNoteToolState(); }

    // Draws the roll into an image of its own size, so pixel positions equal roll coordinates.
    // Painting also has an effect on state: it pulls an overshot tuning list scroll back into
    // range.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    }

    void press (juce::Point<float> at) { pressRollAt (*roll, at); }

    // Only moves the pointer with the left button held. The event names the target as its
    // mouse-down position too, so a press must come first to decide which control is being
    // dragged.
    void drag (juce::Point<float> to)
    {
        const auto now = juce::Time::getCurrentTime();
        roll->mouseDrag ({ juce::Desktop::getInstance().getMainMouseSource(), to, juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f,
                           0.0f, 0.0f, 0.0f, roll.get(), roll.get(), now, to, now, 1, false });
    }

    // Sends one vertical wheel step with no buttons or modifiers. Positive values scroll up,
    // towards the start of the list.
    void wheel (juce::Point<float> at, float deltaY)
    {
        const auto now = juce::Time::getCurrentTime();
        juce::MouseWheelDetails details { 0.0f, deltaY, false, false, false };
        roll->mouseWheelMove ({ juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                roll.get(), roll.get(), now, at, now, 1, false }, details);
    }

    // Counts by undoing until nothing is left, so the edits are gone afterwards: check the notes
    // first and call this last. Clear the history after the setup, or the added notes are counted
    // too.
    int undoSteps()
    {
        int steps = 0;
        for (; sequence().canUndo(); ++steps)
            sequence().undo();
        return steps;
    }

    // A tuning as a user would save it: its own category, not built in, and twelve zero offsets,
    // one per semitone, since these tests look at the list and not at the sound.
    static Tuning userTuning (const juce::String& name)
    {
        Tuning t;
        t.name = name;
        t.category = "Custom";
        t.builtIn = false;
        t.centOffsets.assign (12, 0.0);
        return t;
    }
};
} // namespace

//==================================================================================================
TEST_F (TuningPanels, setPitchMovesPointsAndWholeNotesToTheTypedPitchInOneUndoStep)
{
    // The chosen point lies at 50 + 3.4 = 53.4, which the panel shows as F4 +40. Octaves are
    // numbered so that note 60 is C5, which makes C4 note 48.
    const int pointed = add (50, { { 0.0, 0.0 }, { 1.0, 3.4 } });
    const int plain = add (62, {}, 0.25);
    const int curved = add (70, { { 0.0, 0.0 }, { 0.5, 1.0 }, { 1.0, -1.0 } });

    // One opening takes a single point of one note and two whole notes, so that a single Apply has
    // to handle all three kinds of target.
    RollPanelCommands { *roll }.openSetPitchPanel ({ { pointed, 1 } }, { plain, curved });
    ASSERT_NE (roll->settingsPanels->setPitchTargetField, nullptr);
    ASSERT_NE (tools().setPitchFrequencyField, nullptr);
    ASSERT_NE (tools().setPitchReferenceField, nullptr);
    EXPECT_EQ (roll->settingsPanels->setPitchTargetField->getText(), "F4 +40" + juce::String::fromUTF8 ("\xc2\xa2"));
    EXPECT_EQ (tools().setPitchReferenceField->getText(), "440.0");

    // Adding the notes left history of its own; without this the count at the end would not be
    // one.
    sequence().clearUndoHistory();
    roll->settingsPanels->setPitchTargetField->setText ("C4 +40");
    // Return does the work of Apply, including closing the panel.
    roll->settingsPanels->setPitchTargetField->onReturnKey();

    EXPECT_FALSE (roll->panelFlags.setPitchPanelOpen);
    // The target is 48.4 and point values count from the note number: 48.4 - 50 = -1.6. The note
    // itself stays at 50.
    EXPECT_NEAR (note (pointed).pitchPoints[1].value, -1.6, 1.0e-9);
    EXPECT_DOUBLE_EQ (note (pointed).pitchPoints[0].value, 0.0) << "only the chosen point moves";
    EXPECT_EQ (note (plain).noteNumber, 48);
    EXPECT_DOUBLE_EQ (note (plain).microPitch, 0.25) << "the cents of a plain note's target are dropped, its fine offset kept";
    // Every point gets the same 48.4 - 70 = -21.6, so choosing a whole curved note flattens its
    // curve onto the target while its note number stays.
    for (const auto& point : note (curved).pitchPoints)
        EXPECT_NEAR (point.value, 48.4 - 70.0, 1.0e-9);
    EXPECT_EQ (undoSteps(), 1);
}

// Point values are measured from the note number alone. With a fine offset of 0.25 on note 50, a
// point at 0.0 must be read and written back as 50.0; letting the offset into the sum on one side
// only would move the point by a quarter semitone at each Apply.
TEST_F (TuningPanels, setPitchCountsPointsFromTheNoteNumberAndLeavesTheFineOffsetOutOfIt)
{
    struct Case
    {
        const char* what;
        juce::String typed;   // empty: Apply without typing
        bool wholeNote;
        double value;         // every point's value after Apply
    };
    const Case cases[] = {
        { "Apply without typing keeps the point where it is", {}, false, 0.0 },
        { "C4 +40 on a point of note 50", "C4 +40", false, -1.6 },
        { "C4 +40 on the whole curved note", "C4 +40", true, -1.6 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a fresh note, removed again at its end, so no case starts from points
        // that an earlier one has moved.
        const int id = add (50, { { 0.0, 0.0 }, { 1.0, 0.0 } }, 0.25);
        // Choosing the whole note and choosing both of its points are different routes through the
        // panel, and both must give 48.4 - 50 = -1.6.
        if (c.wholeNote)
            RollPanelCommands { *roll }.openSetPitchPanel ({}, { id });
        else
            RollPanelCommands { *roll }.openSetPitchPanel ({ { id, 0 }, { id, 1 } }, {});
        // Without typing, Apply works on the text the panel filled in itself, so the pitch it
        // shows must read back as the same pitch.
        if (c.typed.isNotEmpty())
            roll->settingsPanels->setPitchTargetField->setText (c.typed);
        RollPanelSteps { *roll }.applySetPitch();

        for (const auto& point : note (id).pitchPoints)
            EXPECT_NEAR (point.value, c.value, 1.0e-9);
        EXPECT_DOUBLE_EQ (note (id).microPitch, 0.25) << "the fine offset is the note's own";
        sequence().removeNote (id);
    }
}

// The targets are the union of the selection and the clicked note. They are held in the panel's
// own set, which is why the selection and its primary note can stay as they were through both the
// opening and the Apply.
TEST_F (TuningPanels, theNoteMenusSetPitchTakesTheSelectionAndTheClickedNoteAndLeavesTheSelectionAlone)
{
    const int selected = add (60), clicked = add (64);
    roll->noteSelection.selectedNoteIds = { selected };
    roll->noteSelection.primaryNoteId = selected;

    NoteMenuContext context;
    context.noteId = clicked;
    // 10 is the menu result that opens Set Pitch; the context only has to name the clicked note.
    RollToolCommands { *roll }.handleNoteMenuResult (10, context);
    ASSERT_TRUE (roll->panelFlags.setPitchPanelOpen);
    EXPECT_EQ (roll->settingsPanels->setPitchNotes, (std::set<int> { selected, clicked }));
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { selected }) << "the clicked note is a target, not a new selection";
    EXPECT_EQ (roll->noteSelection.primaryNoteId, selected);

    roll->settingsPanels->setPitchTargetField->setText ("G5");
    RollPanelSteps { *roll }.applySetPitch();
    // G5 is 60 + 7 = 67. These notes have no points, so the note number itself changes, for both
    // targets alike.
    EXPECT_EQ (note (selected).noteNumber, 67);
    EXPECT_EQ (note (clicked).noteNumber, 67);
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { selected });
}

TEST_F (TuningPanels, setPitchReadsFrequenciesAgainstTheReferenceAndRemembersIt)
{
    const int id = add (60, { { 0.0, 0.0 }, { 1.0, 0.0 } });

    // Opening with nothing that resolves shows C5 at the standard reference.
    RollPanelCommands { *roll }.openSetPitchPanel ({ { 999, 0 } }, {});
    EXPECT_EQ (roll->settingsPanels->setPitchTargetField->getText(), "C5");
    EXPECT_EQ (tools().setPitchFrequencyField->getText(), "261.63");
    EXPECT_EQ (tools().setPitchReferenceField->getText(), "440.0");
    RollPanelCommands { *roll }.closeSetPitchPanel();

    struct Case { const char* frequency; const char* reference; double expected; double reference2; };
    // The pitch is 69 + 12 * log2 (frequency / reference), less the note's 60. 864 against 432 is
    // one octave, so 81 - 60 = 21; against 440 it would come to only 20.68. Text that gives no
    // frequency leaves both the point and the reference alone.
    const Case cases[] = {
        { "440", "440", 69.0 - 60.0, 440.0 },
        { "864", "432", 81.0 - 60.0, 432.0 },   // an octave above the reference
        { "0", "440", 0.0, 440.0 },             // no frequency: nothing changes, the panel closes
        { "abc", "440", 0.0, 440.0 },
        { "440", "0", 69.0 - 60.0, 440.0 },     // a reference of 0 keeps the previous one
    };
    for (const auto& c : cases)
    {
        // The point goes back to 0.0 for each row, otherwise a row that should change nothing
        // would find the value of the row before.
        sequence().setPitchPoints (id, { { 0.0, 0.0 }, { 1.0, 0.0 } });
        roll->syncNotesFromModel();
        RollPanelCommands { *roll }.openSetPitchPanel ({ { id, 0 } }, {});
        paint();
        press (roll->settingsPanels->layoutSetPitchPanel().buttons[3].getCentre());   // "Frequency"
        ASSERT_EQ (roll->settingsPanels->setPitchInputMode, RollSettingsPanels::frequencyMode);
        tools().setPitchFrequencyField->setText (c.frequency);
        tools().setPitchReferenceField->setText (c.reference);
        // The layout is asked for again after the switch to frequency mode instead of reusing the
        // one from before it.
        press (roll->settingsPanels->layoutSetPitchPanel().buttons[1].getCentre());   // "Apply"

        // The panel closes for every row, also where the input gave no pitch to apply.
        EXPECT_FALSE (roll->panelFlags.setPitchPanelOpen) << c.frequency;
        EXPECT_NEAR (note (id).pitchPoints[0].value, c.expected, 1.0e-9) << c.frequency << " / " << c.reference;
        EXPECT_DOUBLE_EQ (roll->getTuningSnap().referenceHz, c.reference2) << c.frequency << " / " << c.reference;
        // The applied reference is kept in the tuning snap state. Without this reset the "0" row
        // would still find the 432 of the row before it and fail its check for 440.
        roll->setTuningSnap ({ false, 0, 440.0 });
    }

    // An applied reference is offered again at the next opening.
    RollPanelCommands { *roll }.openSetPitchPanel ({ { id, 0 } }, {});
    tools().setPitchReferenceField->setText ("432");
    RollPanelSteps { *roll }.applySetPitch();
    RollPanelCommands { *roll }.openSetPitchPanel ({ { id, 0 } }, {});
    // The field comes back as 432.0 although 432 was typed: the text is written anew from the
    // stored number, with one decimal.
    EXPECT_EQ (tools().setPitchReferenceField->getText(), "432.0");
}

TEST_F (TuningPanels, setPitchClosesWithoutAnEditFromCancelOutsideOrANameBelowPitchZero)
{
    const int id = add (60, { { 0.0, 0.5 }, { 1.0, 0.5 } });
    // Adding the note counts as an edit, so the history is emptied here for the check at the end
    // to mean something.
    sequence().clearUndoHistory();

    // A point 20 px left of the panel and level with its upper part, worked out at the time of the
    // call because the panel must be open and laid out by then.
    const auto outside = [this] { const auto p = roll->settingsPanels->layoutSetPitchPanel().panel; return juce::Point<float> (p.getX() - 20.0f, p.getY() + 10.0f); };
    // Four ways to close: the Cancel button, the close box, a press outside, and Apply with C-1.
    // With C5 at 60, C-1 comes to -12, below the lowest pitch, so it is turned away without an
    // edit.
    const std::function<void()> closers[] = {
        [this] { press (roll->settingsPanels->layoutSetPitchPanel().buttons[0].getCentre()); },
        [this] { press (roll->settingsPanels->layoutSetPitchPanel().close.getCentre()); },
        [this, outside] { press (outside()); },
        [this] { roll->settingsPanels->setPitchTargetField->setText ("C-1"); RollPanelSteps { *roll }.applySetPitch(); },
    };
    for (const auto& close : closers)
    {
        RollPanelCommands { *roll }.openSetPitchPanel ({ { id, 0 } }, {});
        paint();
        close();
        EXPECT_FALSE (roll->panelFlags.setPitchPanelOpen);
    }
    // The history must stay empty, so even an edit that writes back the same values would fail
    // here.
    EXPECT_FALSE (sequence().canUndo());
    EXPECT_EQ (sequence().getNotes().size(), 1u) << "a click outside the panel draws no note";
    EXPECT_DOUBLE_EQ (note (id).pitchPoints[0].value, 0.5);
}

TEST_F (TuningPanels, theNoteMenusSetPitchOpensThePanelOnTheClickedNote)
{
    const int id = add (64);
    NoteMenuContext context;
    context.noteId = id;
    RollToolCommands { *roll }.handleNoteMenuResult (10, context);
    ASSERT_TRUE (roll->panelFlags.setPitchPanelOpen);
    // With nothing selected, the clicked note alone supplies the pitch shown: 64 is four semitones
    // above C5.
    EXPECT_EQ (roll->settingsPanels->setPitchTargetField->getText(), "E5");

    const auto image = paint();
    const auto panel = roll->settingsPanels->layoutSetPitchPanel().panel;
    // The sample is taken at a fixed offset from the panel's corner, so it follows the panel but
    // must be adjusted if the box moves inside it.
    EXPECT_EQ (image.getPixelAt ((int) panel.getX() + 170, (int) panel.getY() + 69), juce::Colour (0xff1e293b)) << "the CURRENT PITCH box";

    roll->settingsPanels->setPitchTargetField->setText ("G5");
    RollPanelSteps { *roll }.applySetPitch();
    EXPECT_EQ (note (id).noteNumber, 67);
}

//==================================================================================================
TEST_F (TuningPanels, tuningSnapListsEveryTuningUnderItsCategoryHeaders)
{
    // Tall enough for the whole list: the panel needs 812 + 228 = 1040 px, so nothing is cut off
    // and its height can be checked in full.
    roll->setSize (1200, 1600);
    roll->panelFlags.tuningSnapPanelOpen = true;
    auto l = roll->settingsPanels->layoutTuningSnapPanel();
    // These counts hold only while no user tuning is saved, as that would add a row and a header.
    EXPECT_EQ (l.tuningSnapRowBounds.size(), 23u);
    EXPECT_EQ (l.headers.size(), 7u);
    // Seven headers of 24 px and 23 rows of 28 px: 168 + 644 = 812. The other 228 px of the panel
    // do not scroll.
    EXPECT_FLOAT_EQ (l.contentHeight, 812.0f);
    EXPECT_FLOAT_EQ (l.tuningSnapPanelBounds.getHeight(), 812.0f + 228.0f);
    EXPECT_EQ (l.headers.front().name, "JUST INTONATION");
    EXPECT_EQ (l.headers.back().name, "WORLD");

    ASSERT_TRUE (saveCustomTuning (userTuning ("Mine")));
    // Layouts are plain snapshots, so the saved tuning shows only in a new one. It adds a row and
    // also the header of its category, which had no entry before.
    l = roll->settingsPanels->layoutTuningSnapPanel();
    EXPECT_EQ (l.tuningSnapRowBounds.size(), 24u);
    EXPECT_EQ (l.headers.back().name, "CUSTOM");
    // 192 + 672 = 864, which is one header and one row more than the 812 before.
    EXPECT_FLOAT_EQ (l.contentHeight, 8.0f * 24.0f + 24.0f * 28.0f);

    // Snapping to a 19-step grid is announced and takes 20 px more.
    const float before = l.tuningSnapPanelBounds.getHeight();
    roll->gridState.edoDivision = 19;
    EXPECT_FLOAT_EQ (roll->settingsPanels->layoutTuningSnapPanel().tuningSnapPanelBounds.getHeight(), before + 20.0f);
    EXPECT_FALSE (roll->settingsPanels->layoutTuningSnapPanel().notice.isEmpty());

    // The card is opaque: its body's dark gradient, whatever lies below.
    const auto card = roll->settingsPanels->layoutTuningSnapPanel().tuningSnapPanelBounds;
    // The sample lies near the lower left corner, clear of the rows. Its colours are checked
    // against upper limits, as the exact shade depends on the place in the gradient.
    const auto body = paint().getPixelAt ((int) card.getX() + 8, (int) card.getBottom() - 10);
    EXPECT_EQ (body.getAlpha(), 0xff);
    EXPECT_LE (body.getRed(), 0x0e);
    EXPECT_LE (body.getBlue(), 0x20);
}

TEST_F (TuningPanels, tuningSnapPressesChooseSwitchAndCloseAndTheWheelScrolls)
{
    ASSERT_TRUE (saveCustomTuning (userTuning ("Mine")));
    roll->panelFlags.tuningSnapPanelOpen = true;
    paint();
    auto l = roll->settingsPanels->layoutTuningSnapPanel();
    ASSERT_GT (l.maxScroll, 0.0f) << "a 600 px roll scrolls the list";

    // Choosing a row also switches snapping on; no separate press on the switch is needed.
    press (l.tuningSnapRowBounds[3].getCentre());
    EXPECT_TRUE (roll->getTuningSnap().on);
    EXPECT_EQ (roll->getTuningSnap().index, 3);

    press (l.tuningSnapEnableBounds.getCentre());
    EXPECT_FALSE (roll->getTuningSnap().on);
    EXPECT_EQ (roll->getTuningSnap().index, 3) << "switching off keeps the choice";

    // Snapping is off at this point, so a header or reference line that took the press for a row
    // would show up as snapping turned on.
    press (l.headers.front().bounds.getCentre());
    press (l.reference.getCentre());
    EXPECT_TRUE (roll->panelFlags.tuningSnapPanelOpen) << "headers and the reference line take no clicks";
    EXPECT_FALSE (roll->getTuningSnap().on);

    // Up past the top stops at 0; far down, the painter pulls it back to the end.
    wheel (l.tuningSnapPanelBounds.getCentre(), 1.0f);
    EXPECT_FLOAT_EQ (tools().tuningSnapScroll, 0.0f);
    // Forty steps go well past the end. The wheel may leave the scroll too large, and only the
    // next paint brings it down to the limit, so paint before comparing.
    for (int i = 0; i < 40; ++i)
        wheel (l.tuningSnapPanelBounds.getCentre(), -1.0f);
    paint();
    // Row positions include the scroll, so the rectangles taken before the wheel no longer match
    // what is on screen.
    l = roll->settingsPanels->layoutTuningSnapPanel();
    EXPECT_FLOAT_EQ (tools().tuningSnapScroll, l.maxScroll);

    // The user tuning, scrolled into view, is the one after the 23 built-in ones.
    press (l.tuningSnapRowBounds.back().getCentre());
    // Indices count tunings only, not headers: the built-in ones take 0 to 22, so the user's is
    // 23.
    EXPECT_EQ (roll->getTuningSnap().index, 23);
    EXPECT_TRUE (roll->getTuningSnap().on);

    press (l.tuningSnapCloseBounds.getCentre());
    EXPECT_FALSE (roll->panelFlags.tuningSnapPanelOpen);
}

//==================================================================================================
TEST_F (TuningPanels, expressionDefaultsGoOutAsPanSlideAndPressureOnAClampedChannel)
{
    struct Case { int channel, expected; };
    // Channels outside 1 to 16 are pulled to the nearest end, so 0 and -3 both become 1 and 17
    // becomes 16, while a valid channel passes unchanged.
    for (const auto c : { Case { 16, 16 }, Case { 0, 1 }, Case { -3, 1 }, Case { 17, 16 }, Case { 5, 5 } })
    {
        // Called for its effect: it empties the queue, so that what is read after the preview was
        // sent by the preview alone.
        queued();
        RollAuditions { *roll }.previewExpressionDefaults (c.channel);
        const auto sent = queued();
        ASSERT_EQ (sent.size(), 3u);
        // The order is fixed: pan on controller 10, slide on controller 74, then channel pressure.
        // 64 is the centre of the 0 to 127 range and 127 its end.
        EXPECT_TRUE (sent[0].isControllerOfType (10));
        EXPECT_EQ (sent[0].getControllerValue(), 64);
        EXPECT_TRUE (sent[1].isControllerOfType (74));
        EXPECT_EQ (sent[1].getControllerValue(), 64);
        EXPECT_TRUE (sent[2].isChannelPressure());
        EXPECT_EQ (sent[2].getChannelPressureValue(), 127);
        for (const auto& m : sent)
            EXPECT_EQ (m.getChannel(), c.expected) << c.channel;
    }
}

TEST_F (TuningPanels, manualDefaultsFollowTheirSlidersAndReachNewNotesAndAuditions)
{
    roll->panelFlags.mpeDefaultsOpen = true;
    paint();
    auto l = roll->recordingPanels->layoutMpeDefaultsPanel();
    // The second choice is Manual. It has to come first, since the sliders take no presses in
    // Auto.
    press (l.modeChoices[1].getCentre());
    ASSERT_EQ (roll->noteLook.mpeDefaultsMode, 1);

    const auto pressure = l.sliders[0], pan = l.sliders[2];
    // A press sets the value from its place along the slider, so the left edge gives 0.
    press ({ pressure.getX(), pressure.getCentreY() });
    EXPECT_DOUBLE_EQ (roll->noteLook.manualPressure, 0.0);
    // Continues the press on the pressure slider; 80 px past the right end still gives exactly
    // 1.0.
    drag ({ pressure.getRight() + 80.0f, pressure.getCentreY() });
    EXPECT_DOUBLE_EQ (roll->noteLook.manualPressure, 1.0) << "a drag past the end stops at 100 %";
    press (pan.getRelativePoint (0.25f, 0.5f));
    EXPECT_NEAR (roll->noteLook.manualPan, 0.25, 1.0e-6);
    // The drag ends left of the pan slider, so pan stops at 0.0. Pan at 0 and pressure at 1 are
    // both off the centre or at an end, which lets the checks below recognise the manual values.
    drag ({ pan.getX() - 50.0f, pan.getCentreY() });
    EXPECT_DOUBLE_EQ (roll->noteLook.manualPan, 0.0);

    // Throws away whatever the presses and drags above may have queued.
    queued();
    RollAuditions { *roll }.previewExpressionDefaultsOnChannel16();
    const auto sent = queued();
    ASSERT_EQ (sent.size(), 3u);
    // Pan 0.0 goes out as 0, where the automatic default of 0.5 would have gone out as 64;
    // pressure 1.0 goes out as 127.
    EXPECT_EQ (sent[0].getControllerValue(), 0) << "the manual pan";
    EXPECT_EQ (sent[2].getChannelPressureValue(), 127);

    const int id = add (60);
    // The same manual values reach a note as expression points, on the 0 to 1 scale of the sliders
    // and not as controller numbers.
    RollNoteEditSteps { *roll }.applyExpressionDefaultsToNote (id);
    EXPECT_DOUBLE_EQ (note (id).panPoints.front().value, 0.0);
    EXPECT_DOUBLE_EQ (note (id).pressurePoints.back().value, 1.0);

    // Auto shows the inherited set and its sliders take no clicks.
    press (l.modeChoices[0].getCentre());
    // A press this far right would set pan to 0.9 if it were taken. Both the manual and the
    // inherited value must stay, so returning to Manual finds the old setting.
    press (pan.getRelativePoint (0.9f, 0.5f));
    EXPECT_DOUBLE_EQ (roll->noteLook.manualPan, 0.0);
    EXPECT_DOUBLE_EQ (roll->noteLook.autoPan, 0.5);
    paint();
    press (l.close.getCentre());
    EXPECT_FALSE (roll->panelFlags.mpeDefaultsOpen);
}
