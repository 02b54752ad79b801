// The order of the roll's key tests: which of several open panels, entries and dialogs a key
// reaches first, and the keys that are taken even when their action has nothing to work on.
#include "RollGestureSupport.h"
#include "pianoroll/tools/TuneDialog.h"

#include "modulation/panels/LFODialog.h"
#include "pianoroll/panels/RollDesignPanel.h"
#include "pianoroll/panels/RollNoteDesignPanel.h"
#include "pianoroll/tools/RollLfoEditing.h"
#include "pianoroll/tools/NoteToolState.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/core/RollKeyboardState.h"
#include "pianoroll/paint/RollCurveRunner.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include "pianoroll/tools/RollLfoCommands.h"

using namespace RollTestSupport;

namespace
{
// Makes the panels, the LFO editing, the note rider and the keyboard state public, so a test can
// set up open panels and entries directly instead of clicking its way to them.
class OrderRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::designPanel;
    using PianoRollEditor::noteDesignPanel;
    using PianoRollEditor::lfoEditing;
    using PianoRollEditor::curveRunner;
    using PianoRollEditor::keyboardState;
    using PianoRollEditor::tuneDialog;
};

constexpr int kCtrl = juce::ModifierKeys::ctrlModifier;
constexpr int kShift = juce::ModifierKeys::shiftModifier;

// Carries no typed character, so it can match by key code and modifiers alone.
juce::KeyPress escapeKey (int mods = 0) { return juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys (mods), 0); }
// Builds the press as a keyboard would: the key code is the capital letter and the typed character
// follows Shift. letter ('r') has code R and types r; with kShift it types R; with kCtrl alone it
// still types r.
juce::KeyPress letter (char c, int mods = 0)
{
    const auto upper = (juce::juce_wchar) juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) c);
    return juce::KeyPress ((int) upper, juce::ModifierKeys (mods), (mods & kShift) != 0 ? upper : (juce::juce_wchar) c);
}

// Sends key presses straight to the roll and watches two outcomes: which dialog's cancel action
// ran, kept in cancelled, and whether the processor was asked to stop.
class RollKeyOrder : public ProcessorRollTest<OrderRoll>
{
protected:
    void SetUp() override
    {
        ProcessorRollTest<OrderRoll>::SetUp();
        // The registry is one instance shared by the whole program, so bindings changed by another
        // test would otherwise decide which keys match here.
        ShortcutRegistry::instance().resetToDefaults();
    }

    void TearDown() override
    {
        // The LFO dialog is closed while the roll still exists, then the message loop delivers
        // what the closing posted, and after that the base class tears down the fixture.
        RollToolSteps { *roll }.closeLfoDialog();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        ProcessorRollTest<OrderRoll>::TearDown();
    }

    /** Opens the named tool dialog with a cancel action that records its name. */
    void openDialog (const std::string& name)
    {
        // Tune belongs to the roll itself, the other six dialogs to its tool state. A name that is
        // not listed opens nothing.
        auto& state = roll->getNoteToolState();
        // Takes the place of the dialog's real cancel action, so a cancelled dialog is recorded
        // but stays open until a test resets it. The name is captured by copy because the caller's
        // string may be gone by then.
        const auto record = [this, name] { cancelled.push_back (name); };
        if (name == "Ramp") { state.rampDialog = std::make_unique<RampDialog>(); state.rampDialog->onCancel = record; }
        if (name == "Strum") { state.strumDialog = std::make_unique<StrumDialog>(); state.strumDialog->onCancel = record; }
        if (name == "Chop") { state.chopPreviewDialog = std::make_unique<ChopDialog>(); state.chopPreviewDialog->onCancel = record; }
        if (name == "Unison") { state.unisonDialog = std::make_unique<UnisonDialog>(); state.unisonDialog->onCancel = record; }
        if (name == "Tune") { roll->tuneDialog = std::make_unique<TuneDialog>(); roll->tuneDialog->onCancel = record; }
        if (name == "Quantize") { state.quantizeDialog = std::make_unique<QuantizeDialog>(); state.quantizeDialog->onCancel = record; }
        if (name == "Groove") { state.grooveDialog = std::make_unique<GrooveDialog>(); state.grooveDialog->onCancel = record; }
    }

    // Names in the order their cancel actions ran; tests with several cases clear it before each
    // one.
    std::vector<std::string> cancelled;
};
} // namespace

// Most cases open two things at once and check that the key reached one and left the other as it
// was, which fixes their order pair by pair.
TEST_F (RollKeyOrder, EscapeReachesThePanelsAndNameEntriesInTheirOrder)
{
    struct Case
    {
        const char* name;
        std::function<void (OrderRoll&)> open;
        juce::KeyPress key;
        std::function<void (OrderRoll&)> check;
    };

    // The order that follows from the cases: Note Design name entry, then Export, then Design with
    // its theme-name entry; separately, Camera comes before Set Pitch.
    const std::vector<Case> cases {
        { "Export before Design: the first Escape closes only Export",
          [] (OrderRoll& r) { r.panelFlags.exportPanelOpen = true; r.panelFlags.designPanelOpen = true; }, escapeKey(),
          [] (OrderRoll& r) { EXPECT_FALSE (r.panelFlags.exportPanelOpen); EXPECT_TRUE (r.panelFlags.designPanelOpen); } },
        { "the Note Design name entry takes a key before the Design theme-name entry",
          [] (OrderRoll& r) { r.panelFlags.noteDesignOpen = r.noteDesignPanel->namingDesign = true; r.panelFlags.designPanelOpen = r.designPanel->themeNameEntryOpen = true; }, letter ('x'),
          [] (OrderRoll& r) { EXPECT_EQ (r.noteDesignPanel->designNameText, "x"); EXPECT_TRUE (r.designPanel->themeNameEntryText.isEmpty()); } },
        { "the Note Design name entry takes Escape before the Export panel",
          [] (OrderRoll& r) { r.panelFlags.noteDesignOpen = r.noteDesignPanel->namingDesign = true; r.panelFlags.exportPanelOpen = true; }, escapeKey(),
          [] (OrderRoll& r) { EXPECT_FALSE (r.noteDesignPanel->namingDesign); EXPECT_TRUE (r.panelFlags.exportPanelOpen); } },
        { "the Export panel takes Escape before the Design theme-name entry",
          [] (OrderRoll& r) { r.panelFlags.designPanelOpen = r.designPanel->themeNameEntryOpen = true; r.designPanel->themeNameEntryText = "Dusk"; r.panelFlags.exportPanelOpen = true; }, escapeKey(),
          [] (OrderRoll& r) { EXPECT_FALSE (r.panelFlags.exportPanelOpen); EXPECT_TRUE (r.designPanel->themeNameEntryOpen); EXPECT_EQ (r.designPanel->themeNameEntryText, "Dusk"); } },
        { "Escape closes the Design panel at the top of its content and keeps the colour slot being edited",
          [] (OrderRoll& r) { r.panelFlags.designPanelOpen = true; r.designPanel->themeColourSlot = 2; r.designPanel->designScrollOffset = 40.0f; }, escapeKey(),
          [] (OrderRoll& r)
          {
              EXPECT_FALSE (r.panelFlags.designPanelOpen);
              // The slot survives the closing while the scroll offset goes from 40 back to 0, so
              // the panel reopens at its top with the same slot.
              EXPECT_EQ (r.designPanel->themeColourSlot, 2);
              EXPECT_EQ (r.designPanel->designScrollOffset, 0.0f);
          } },
        { "the Camera panel closes before the Set Pitch panel",
          [] (OrderRoll& r) { r.panelFlags.cameraPanelOpen = true; r.panelFlags.setPitchPanelOpen = true; }, escapeKey(),
          [] (OrderRoll& r) { EXPECT_FALSE (r.panelFlags.cameraPanelOpen); EXPECT_TRUE (r.panelFlags.setPitchPanelOpen); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new roll for each case keeps panels and entries opened by one case from taking the key
        // of the next. It needs its size and processor again.
        roll = std::make_unique<OrderRoll> (processor->getNoteSequence());
        roll->setSize (kDefaultRollWidth, kDefaultRollHeight);
        roll->setProcessor (processor.get());
        // The processor outlives the rolls of the single cases, so its flag has to be cleared by
        // hand.
        processor->stopRequested = false;

        c.open (*roll);
        EXPECT_TRUE (roll->keyPressed (c.key));
        c.check (*roll);
        EXPECT_FALSE (processor->stopRequested.load()) << "a panel's Escape does not stop playback";
    }
}

// Note Design takes Escape while a design is being named, as the test above shows. Here no name
// entry is open, so the key passes the panel and reaches the stop.
TEST_F (RollKeyOrder, EscapeLeavesTheNoteDesignPanelOpenAndStopsTheNotesInstead)
{
    processor->stopRequested = false;
    roll->panelFlags.noteDesignOpen = true;
    EXPECT_TRUE (roll->keyPressed (escapeKey()));
    EXPECT_TRUE (roll->panelFlags.noteDesignOpen) << "the panel closes through its own controls or a click outside";
    EXPECT_TRUE (processor->stopRequested.load());
}

// Dialogs are opened in the listed order, and Tune comes first in each list. Ramp still wins over
// it, so the fixed order decides and not which dialog was opened last or first.
TEST_F (RollKeyOrder, EscapeCancelsTheFirstOpenToolDialogInTheirOrderWithoutStoppingPlayback)
{
    struct Case
    {
        std::vector<std::string> open;
        std::string cancelledFirst;
    };

    // The order is LFO, Ramp, Strum, Chop, Unison, Tune.
    const std::vector<Case> cases {
        { { "Tune", "Ramp" }, "Ramp" },
        { { "Tune", "Unison" }, "Unison" },
        { { "Tune", "Strum", "Chop" }, "Strum" },
        { { "Tune", "Chop" }, "Chop" },
        { { "Tune" }, "Tune" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cancelledFirst);
        auto& state = roll->getNoteToolState();
        // The recording cancel action closes nothing, so dialogs from the case before are still
        // open and would take the key.
        state.rampDialog.reset();
        state.strumDialog.reset();
        state.chopPreviewDialog.reset();
        state.unisonDialog.reset();
        roll->tuneDialog.reset();
        cancelled.clear();
        processor->stopRequested = false;

        for (const auto& name : c.open)
            openDialog (name);

        EXPECT_TRUE (roll->keyPressed (escapeKey()));
        // Compares the whole list: one Escape must cancel exactly one dialog.
        EXPECT_EQ (cancelled, std::vector<std::string> { c.cancelledFirst });
        EXPECT_FALSE (processor->stopRequested.load());
    }
}

TEST_F (RollKeyOrder, EscapeWithTheQuantizeOrGrooveDialogOpenStopsEverySoundAndLeavesTheDialogOpen)
{
    struct Case
    {
        std::vector<std::string> open;
        std::vector<std::string> cancelled;
        bool stops;
    };

    // Quantize and Groove have no place in the Escape order, so the key passes them and stops the
    // sound. With Tune open as well, Tune takes it and nothing stops.
    const std::vector<Case> cases {
        { { "Quantize" }, {}, true },
        { { "Groove" }, {}, true },
        { { "Quantize", "Groove" }, {}, true },
        { { "Groove", "Tune" }, { "Tune" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.open.front() + " + " + std::to_string (c.open.size() - 1) + " more");
        auto& state = roll->getNoteToolState();
        state.quantizeDialog.reset();
        state.grooveDialog.reset();
        roll->tuneDialog.reset();
        cancelled.clear();
        processor->stopRequested = false;
        // One held computer key, Z playing note 36, so that the stop has something to forget. In
        // the Groove and Tune case it must stay held.
        roll->keyboardState->heldKeyNotes = { { 'Z', 36 } };

        for (const auto& name : c.open)
            openDialog (name);

        EXPECT_TRUE (roll->keyPressed (escapeKey()));
        EXPECT_EQ (cancelled, c.cancelled);
        EXPECT_EQ (processor->stopRequested.load(), c.stops);
        EXPECT_EQ (roll->keyboardState->heldKeyNotes.empty(), c.stops) << "stopping forgets the held computer keys";
        for (const auto& name : c.open)
            if (name == "Quantize" || name == "Groove")
            {
                // The two dialogs have unrelated types, so the pointers are cast to void* to give
                // the conditional one common type.
                EXPECT_NE (name == "Quantize" ? (void*) state.quantizeDialog.get() : (void*) state.grooveDialog.get(), nullptr) << name << " stays open";
            }
    }

    roll->getNoteToolState().quantizeDialog.reset();
    roll->getNoteToolState().grooveDialog.reset();
}

// A taken key returns true even when nothing happens, which keeps the host or a parent component
// from also acting on it. The last two rows show the other side: keys that match nothing return
// false.
TEST_F (RollKeyOrder, KeysWhoseActionHasNothingToWorkOnAreStillTaken)
{
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool consumed;
    };

    // Nothing is selected and no dialog is open.
    const std::vector<Case> cases {
        { "quick ramp r", letter ('r'), true },
        { "quick ramp matched by its typed character, Shift+R", letter ('r', kShift), true },
        { "Ctrl with the ramp key", letter ('r', kCtrl), true },
        { "Q", letter ('q'), true },
        { "quick join j", letter ('j'), true },
        { "Shift+Escape is no Escape", escapeKey (kShift), false },
        { "F7 is no shortcut", juce::KeyPress (juce::KeyPress::F7Key), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor->stopRequested = false;
        EXPECT_EQ (roll->keyPressed (c.key), c.consumed);
        // Holds for Shift+Escape too: with a modifier it neither counts as taken nor stops
        // playback.
        EXPECT_FALSE (processor->stopRequested.load());
    }
    // The three presses of the ramp key were taken, yet with no selection none of them opened the
    // Ramp dialog.
    EXPECT_EQ (roll->getNoteToolState().rampDialog, nullptr);
}

TEST_F (RollKeyOrder, CtrlShiftRTogglesTheNoteRiderAndRestartsItsClock)
{
    // Any value but 0 would do; it makes the restart visible.
    roll->keyboardState->noteRiderClock = 12345;
    EXPECT_TRUE (roll->keyPressed (letter ('r', kCtrl | kShift)));
    EXPECT_TRUE (roll->curveRunner->curveRunnerEnabled);
    EXPECT_EQ (roll->keyboardState->noteRiderClock, 0);

    // Set again because the clock must restart on switching off as well as on switching on.
    roll->keyboardState->noteRiderClock = 99;
    EXPECT_TRUE (roll->keyPressed (letter ('r', kCtrl | kShift)));
    EXPECT_FALSE (roll->curveRunner->curveRunnerEnabled);
    EXPECT_EQ (roll->keyboardState->noteRiderClock, 0);
}

TEST_F (RollKeyOrder, CtrlWithTheLfoKeyOpensOverTheFirstRunOfSelectedSegmentsAndKeepsTheOthers)
{
    // Five points at 0, 1/4, 1/2, 3/4 and 1; segments 0 and 1 form the first run (points 0 to 2),
    // segment 3 the second (points 3 to 4).
    std::vector<PitchPoint> points;
    // Dividing by 4.0 keeps the fractions; with whole numbers the points before the last would all
    // land on 0.
    for (int i = 0; i < 5; ++i)
        points.emplace_back (i / 4.0, 0.0);
    const int id = sequence().addNote (makeNote (60, 0.0, 4.0, points));
    roll->syncNotesFromModel();
    roll->noteSelection.selectedNoteIds = { id };
    // Segment 2 is left out, and this gap splits the selection into two runs. Segment i lies
    // between points i and i + 1.
    roll->noteSelection.selectedSegments = { { id, 0 }, { id, 1 }, { id, 3 } };

    // Looks the key up instead of assuming a letter, so the test follows the default binding if it
    // changes.
    const int lfoKey = ShortcutRegistry::instance().getBinding (ShortcutAction::quickLFO).key;
    ASSERT_NE (lfoKey, 0);
    EXPECT_TRUE (roll->keyPressed (letter ((char) lfoKey, kCtrl)));
    auto* dialog = RollLfoCommands { *roll }.getLfoDialog();
    ASSERT_NE (dialog, nullptr);
    // The range is given as fractions of the note: the first run starts at point 0 (0.0) and ends
    // at point 2 (0.5).
    EXPECT_DOUBLE_EQ (dialog->t0, 0.0);
    EXPECT_DOUBLE_EQ (dialog->t1, 0.5);

    // Applying lays the LFO over the first run and a copy over the second.
    ASSERT_TRUE (dialog->onApply);
    // Works on a copy, so the function being run stays alive even if applying destroys the dialog
    // that holds it.
    const auto apply = dialog->onApply;
    apply();
    const auto* note = sequence().findNote (id);
    ASSERT_NE (note, nullptr);
    // Must hold before the spans are indexed: one span for each run of selected segments.
    ASSERT_EQ (note->lfoSpans.size(), 2u);
    EXPECT_DOUBLE_EQ (note->lfoSpans[0].t0, 0.0);
    EXPECT_DOUBLE_EQ (note->lfoSpans[0].t1, 0.5);
    // The second run is segment 3, from point 3 at 0.75 to point 4 at 1.0. It is half as long as
    // the first, so the copy is fitted to its own run; the unselected stretch from 0.5 to 0.75
    // gets no span.
    EXPECT_DOUBLE_EQ (note->lfoSpans[1].t0, 0.75);
    EXPECT_DOUBLE_EQ (note->lfoSpans[1].t1, 1.0);
}
