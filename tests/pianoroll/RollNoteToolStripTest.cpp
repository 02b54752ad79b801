// Presses on the note-tool strip at the grid's right edge after a paint (its buttons, collapse
// chevron, Flip split button and join-length stepper) and on the Save as Pattern panel's frame.
#include "RollGestureSupport.h"

#include "model/NoteSequence.h"
#include "pianoroll/stamps/StampLibrary.h"
#include "settings/UserSettings.h"
#include "pianoroll/stamps/RollStampTool.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/mouse/RollLfoOverlay.h"

using namespace RollTestSupport;

namespace
{
// Makes the editor state these tests read or set public, and records each note-tool run as an
// (index, shift) pair instead of carrying it out.
class StripRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::toolbarState;
    using PianoRollEditor::quickSettings;
    using PianoRollEditor::lfoOverlay;
    using PianoRollEditor::panelFlags;
    using PianoRollEditor::stamp;

    void runNoteToolButton (int index, bool shift) override
    {
        ran.emplace_back (index, shift);
        // Off by default, so pressing one button after another opens no dialog and edits no note
        // that the next press would then meet.
        if (callThrough)
            PianoRollEditor::runNoteToolButton (index, shift);
    }

    std::vector<std::pair<int, bool>> ran;
    bool callThrough = false;
};

class NoteToolStrip : public RedirectedFolders
{
protected:
    // The order matters: folders are redirected and settings pinned before the roll is
    // constructed, and the library is emptied so the pattern count starts at zero. The paint comes
    // last because the tests press at bounds they read from the toolbar state afterwards.
    void SetUp() override
    {
        RedirectedFolders::SetUp();
        pinned = std::make_unique<PinnedSettings>();
        StampLibrary::getInstance().patterns.clear();
        roll = std::make_unique<StripRoll> (store);
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        paint();
    }

    // Undoes SetUp in reverse. The roll goes while its store still exists, and the library is
    // cleared again because the singleton outlives the test.
    void TearDown() override
    {
        roll.reset();
        StampLibrary::getInstance().patterns.clear();
        pinned.reset();
        RedirectedFolders::TearDown();
    }

    void paint() { paintRollOnce (*roll); }

    void press (juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { pressRollAt (*roll, at, mods); }

    // Adds a note of pitch 60 and syncs the roll, so the next press already sees it. The note is
    // not selected; a test sets the primary id or the selection itself.
    int addNote (std::vector<PitchPoint> points = {})
    {
        const int id = store.addNote (makeNote (60, 2.0, 4.0, std::move (points)));
        roll->syncNotesFromModel();
        return id;
    }

    NoteSequence store;
    std::unique_ptr<PinnedSettings> pinned;
    std::unique_ptr<StripRoll> roll;
};
} // namespace

TEST_F (NoteToolStrip, buttonsActOnlyWithANoteOrPointAndAPrimaryNoteAloneIsEnough)
{
    for (const auto& r : roll->toolbarState->actionButtonBounds)
        press (r.getCentre());
    EXPECT_TRUE (roll->ran.empty());

    // Only the primary id is set. The set of selected ids stays empty, which is what shows that a
    // primary note is enough.
    roll->noteSelection.primaryNoteId = addNote();
    for (const auto& r : roll->toolbarState->actionButtonBounds)
        press (r.getCentre());
    press (roll->toolbarState->actionButtonBounds[actionQuantize].getCentre(),
           juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));

    // One plain press per button plus the single Shift press. Nothing was recorded before the note
    // existed, so entry i belongs to button i.
    ASSERT_EQ (roll->ran.size(), (size_t) kNumActionButtons + 1);
    for (int i = 0; i < kNumActionButtons; ++i)
        EXPECT_EQ (roll->ran[(size_t) i], std::make_pair (i, false));
    EXPECT_EQ (roll->ran.back(), std::make_pair ((int) actionQuantize, true));
}

TEST_F (NoteToolStrip, theLfoButtonTakesThePrimaryNoteAndHandsTheFirstSegmentRunOn)
{
    // The real handler has to run here, since the test checks what it does to the selection and
    // the LFO overlay.
    roll->callThrough = true;
    const int id = addNote ({ PitchPoint (0.0, 0.0), PitchPoint (0.3, 1.0), PitchPoint (0.6, 0.0), PitchPoint (1.0, 2.0) });
    roll->noteSelection.primaryNoteId = id;
    // Segment i joins points i and i + 1, so the neighbouring segments 1 and 2 merge into one run
    // from point 1 to point 3.
    roll->noteSelection.selectedSegments = { { id, 1 }, { id, 2 } };

    press (roll->toolbarState->actionButtonBounds[actionLfo].getCentre());
    // The selected ids were empty before the press, so this id can only have come from the primary
    // note.
    EXPECT_EQ (roll->noteSelection.selectedNoteIds, std::set<int> { id });
    EXPECT_EQ (roll->lfoOverlay->lfoDialogSegmentRuns, (std::vector<std::pair<int, int>> { { 1, 3 } }));
}

TEST_F (NoteToolStrip, theChevronCollapsesTheStripAndRemembersIt)
{
    press (roll->toolbarState->actionToolbarToggleBounds.getCentre());
    EXPECT_TRUE (roll->toolbarState->actionToolbarCollapsed);
    EXPECT_TRUE (UserSettings::instance().quickBarCollapsed);

    paint();   // collapsed, the buttons are gone and the chevron takes the first one's place
    EXPECT_TRUE (roll->toolbarState->actionButtonBounds[0].isEmpty());
    // The chevron's bounds are read anew, because the collapsed paint has moved it.
    press (roll->toolbarState->actionToolbarToggleBounds.getCentre());
    EXPECT_FALSE (roll->toolbarState->actionToolbarCollapsed);
    EXPECT_FALSE (UserSettings::instance().quickBarCollapsed);
}

TEST_F (NoteToolStrip, theFlipFlyoutSwapsTheMainFlipAndTheJoinStepperStepsTheLength)
{
    roll->noteSelection.primaryNoteId = addNote();
    press (roll->toolbarState->flipButtonBounds.getCentre());
    EXPECT_FALSE (roll->toolbarState->flipVerticalMode);   // the main part applies the horizontal flip until...

    // Places the fly-out's hit area by hand, 40 pixels to the left of the main button, so the test
    // does not have to open it first.
    roll->toolbarState->flipFlyoutBounds = roll->toolbarState->flipButtonBounds.translated (-40.0f, 0.0f);
    press (roll->toolbarState->flipFlyoutBounds.getCentre());
    EXPECT_TRUE (roll->toolbarState->flipVerticalMode);    // ...the fly-out's vertical flip has been used once
    press (roll->toolbarState->flipButtonBounds.getCentre());
    EXPECT_TRUE (roll->toolbarState->flipVerticalMode);

    // The stepper's bounds are set by hand as well. Up takes 0.5 to 1.0, and two steps down end at
    // 0.25, so a step is not a fixed amount: subtracting 0.5 twice would have reached 0.
    roll->quickSettings.joinLength = 0.5;
    roll->toolbarState->joinStepUpBounds = { 900.0f, 200.0f, 22.0f, 33.0f };
    roll->toolbarState->joinStepDownBounds = { 800.0f, 200.0f, 22.0f, 33.0f };
    press (roll->toolbarState->joinStepUpBounds.getCentre());
    EXPECT_DOUBLE_EQ (roll->quickSettings.joinLength, 1.0);
    press (roll->toolbarState->joinStepDownBounds.getCentre());
    press (roll->toolbarState->joinStepDownBounds.getCentre());
    EXPECT_DOUBLE_EQ (roll->quickSettings.joinLength, 0.25);
    // Neither the flip parts nor the stepper go through runNoteToolButton.
    EXPECT_TRUE (roll->ran.empty());
}

TEST_F (NoteToolStrip, aPatternSavedWithoutANameAfterFourIsPatternFiveAndAPressOutsideCloses)
{
    auto& library = StampLibrary::getInstance();
    // The saved names run from "Riff 0" to "Riff 3", so the 5 in the default name below follows
    // from the library holding four patterns and not from a number in their names.
    for (int i = 0; i < 4; ++i)
    {
        auto pattern = StampPattern::fromNotes ({ makeNote (60 + i, 0.0, 1.0) });
        pattern.name = "Riff " + juce::String (i);
        ASSERT_TRUE (library.savePattern (pattern));
    }

    roll->noteSelection.selectedNoteIds = { addNote() };
    roll->stamp->openSaveAsPatternPanel();
    // A press in the roll's corner, outside the panel, closes it without saving. The final count
    // of 5 would be 6 if it had saved.
    press ({ 10.0f, 10.0f });
    EXPECT_FALSE (roll->panelFlags.saveAsPatternOpen);

    roll->stamp->openSaveAsPatternPanel();
    // The Save button's bounds are read after this paint, with the panel open.
    paint();
    press (roll->stamp->saveAsPatternSaveBounds.getCentre());
    EXPECT_FALSE (roll->panelFlags.saveAsPatternOpen);
    ASSERT_EQ (library.getNumPatterns(), 5);
    EXPECT_EQ (library.patterns.back().name, "Pattern 5");
}
