// The dialogs that change how the roll plays and looks, not its notes: the computer keyboard (held
// keys released on their own channels before the switch or octave changes), Scale Highlight (a
// live preview copied into the roll at every click) and the custom pitch division of the grid menu.
#include "RollGestureSupport.h"
#include "dialogs/ScaleHighlightDialog.h"

#include "dialogs/PitchDivisionDialog.h"
#include "pianoroll/mouse/RollMouseHandlers.h"
#include "processor/GlimmerodeAudioProcessor.h"
#include "pianoroll/core/RollKeyboardState.h"

#include <gtest/gtest.h>
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/tools/RollToolSteps.h"

using namespace RollTestSupport;

namespace
{
// Drives the roll's dialogs through the callbacks they expose, then looks at the roll's state and
// at the messages it queued. ViewRoll makes the needed members reachable and turns the popup menu
// into a no-op, so menu results are handed in directly. ViewDialogs sets up held keys, collects
// note-offs and finds the pitch division dialog among the roll's children. The note-off counts
// rely on each queued() call emptying the queue, which is why some tests call it and drop the
// result.
class ViewRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::keyboardState;
    using PianoRollEditor::quickSettings;
    using PianoRollEditor::gridState;

    void showRollMenu (juce::PopupMenu, juce::Point<int>, int, std::function<void (int)>) override {}
};

class ViewDialogs : public ProcessorRollTest<ViewRoll>
{
protected:
    // Messages still posted by a closing dialog get 20 ms to run while the roll exists; the base
    // class takes the fixture down only after that.
    void TearDown() override
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        ProcessorRollTest<ViewRoll>::TearDown();
    }

    // Fills the three containers as if two keys were down, with the same keys in each. The
    // channels differ, 3 and 5, so a release sent on one shared channel would be noticed.
    void holdTwoKeys()
    {
        roll->keyboardState->heldKeyNotes = { { 'a', 60 }, { 's', 62 } };
        roll->keyboardState->heldKeyChannels = { { 'a', 3 }, { 's', 5 } };
        roll->keyboardState->heldKeyStartBeats = { { 'a', 0.0 }, { 's', 0.5 } };
    }

    // Returns channel and note number in queue order and drops other kinds of message. Reading
    // uses the queue up, so a second call sees only what was queued in between.
    std::vector<std::pair<int, int>> noteOffs()
    {
        std::vector<std::pair<int, int>> offs;
        for (const auto& m : queued())
            if (m.isNoteOff())
                offs.emplace_back (m.getChannel(), m.getNoteNumber());
        return offs;
    }

    // Searches the roll's direct children by type; nullptr means that no such dialog is attached
    // to the roll any more.
    PitchDivisionDialog* pitchDivisionDialog()
    {
        for (auto* child : roll->getChildren())
            if (auto* dialog = dynamic_cast<PitchDivisionDialog*> (child))
                return dialog;
        return nullptr;
    }
};
} // namespace

TEST_F (ViewDialogs, SwitchingTheKeyboardOffReleasesHeldKeysOnTheirChannels)
{
    RollToolCommands { *roll }.showKeyboardMidiDialog();
    auto* dialog = RollCoreSteps { *roll }.getKeyboardMidiDialog();
    ASSERT_NE (dialog, nullptr);
    // Throws away whatever opening the dialog queued, so the checks below count only their own
    // messages.
    queued();

    dialog->onEnabledChanged (true);
    holdTwoKeys();
    // Switched on a second time with keys held: this must neither release them nor queue anything.
    dialog->onEnabledChanged (true);
    EXPECT_TRUE (noteOffs().empty()) << "switching on queues nothing";

    // Switching off sends one note-off per held key, on the channel that key was played on, and
    // then empties all three containers. An entry left behind could be released twice or keep a
    // key marked as down.
    dialog->onEnabledChanged (false);
    EXPECT_EQ (noteOffs(), (std::vector<std::pair<int, int>> { { 3, 60 }, { 5, 62 } }));
    EXPECT_TRUE (roll->keyboardState->heldKeyNotes.empty());
    EXPECT_TRUE (roll->keyboardState->heldKeyChannels.empty());
    EXPECT_TRUE (roll->keyboardState->heldKeyStartBeats.empty());
    EXPECT_FALSE (RollCoreSteps { *roll }.isComputerKeyboardEnabled());
}

TEST_F (ViewDialogs, AnOctaveChangeReleasesFirstAndIsClamped)
{
    RollToolCommands { *roll }.showKeyboardMidiDialog();
    auto* dialog = RollCoreSteps { *roll }.getKeyboardMidiDialog();
    queued();

    struct Case
    {
        int asked, stored;
    };
    // The stored octave is kept within 0 to 8: 9 becomes 8, -1 becomes 0, and 4 passes unchanged.
    for (const auto c : { Case { 9, 8 }, Case { -1, 0 }, Case { 4, 4 } })
    {
        // Each octave change empties the held keys, so they are put back for every case. Two
        // note-offs are then due each time, also when the asked octave was out of range.
        holdTwoKeys();
        dialog->onOctaveChanged (c.asked);
        EXPECT_EQ (roll->quickSettings.keyboardOctave, c.stored);
        EXPECT_EQ (noteOffs().size(), 2u);
        EXPECT_TRUE (roll->keyboardState->heldKeyNotes.empty());
    }

    RollToolCommands { *roll }.showKeyboardMidiDialog();
    EXPECT_EQ (RollCoreSteps { *roll }.getKeyboardMidiDialog(), dialog) << "asked again, the open dialog comes to the front";
}

TEST_F (ViewDialogs, TheKeyboardDialogSitsInTheCornerOfASmallRoll)
{
    // The roll is smaller than the 380 by 420 dialog, so there is no room to place it by the
    // roll's size. The dialog keeps its full size and stops at the smallest offset, 10 from the
    // left and 30 from the top.
    roll->setSize (300, 200);
    RollToolCommands { *roll }.showKeyboardMidiDialog();
    EXPECT_EQ (RollCoreSteps { *roll }.getKeyboardMidiDialog()->getBounds(), juce::Rectangle<int> (10, 30, 380, 420));
}

TEST_F (ViewDialogs, ScaleHighlightPreviewsEveryChangeAndKeepsItOnClose)
{
    pinned->settings.uiScale = 150;
    roll->gridState.scaleHighlight = true;
    roll->gridState.scaleMode = 3;
    RollToolCommands { *roll }.showScaleHighlightDialog();
    auto* dialog = RollToolSteps { *roll }.getScaleHighlightDialog();
    ASSERT_NE (dialog, nullptr);
    // The size follows the UI scale: 540 by 558 is 360 by 372 at 150 percent.
    EXPECT_EQ (dialog->getWidth(), 540);
    EXPECT_EQ (dialog->getHeight(), 558);
    EXPECT_TRUE (dialog->scaleOn);
    EXPECT_EQ (dialog->scaleIndex, 3);

    // The dialog's fields are plain values; the roll sees them only when onChange copies them
    // over.
    dialog->scaleIndex = 11;
    dialog->predictorOn = true;
    dialog->nameRowsOn = true;
    dialog->onChange();
    EXPECT_EQ (roll->gridState.scaleMode, 11);
    EXPECT_TRUE (roll->gridState.scalePredictor);
    EXPECT_TRUE (roll->gridState.showScaleDegrees);

    // Moves the dialog and changes the root behind its back, so that a dialog merely brought to
    // the front would fail both checks below.
    dialog->setTopLeftPosition (0, 0);
    roll->gridState.scaleRoot = 7;
    RollToolCommands { *roll }.showScaleHighlightDialog();
    auto* fresh = RollToolSteps { *roll }.getScaleHighlightDialog();
    EXPECT_EQ (fresh->rootNote, 7) << "a new request shows the roll's current values";
    EXPECT_NE (fresh->getPosition(), juce::Point<int> (0, 0)) << "at the default place again";

    // Set without a call to onChange, so the roll can learn of the lock only from onClose, which
    // must copy the values before the dialog goes.
    fresh->lockOn = true;
    fresh->onClose();
    EXPECT_EQ (RollToolSteps { *roll }.getScaleHighlightDialog(), nullptr);
    EXPECT_TRUE (roll->gridState.scaleLock);
}

TEST_F (ViewDialogs, CustomPitchDivisionAppliesInRangeAndAnswersOnce)
{
    struct Case
    {
        const char* typed;
        int expected;
    };
    // The order of the cases matters. 19 is accepted first, and the refused entries, 200 and the
    // empty text, must then leave that 19 in place; 31 shows that a valid entry still works after
    // refusals.
    for (const auto c : { Case { "19", 19 }, Case { "200", 19 }, Case { "", 19 }, Case { "31", 31 } })
    {
        // Hands in the menu's result number directly, since no popup opens in these tests.
        RollMouseHandlers { *roll }.handleGridMenuResult (49);   // "Custom..."
        auto* dialog = pitchDivisionDialog();
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getBounds(), roll->getLocalBounds());
        dialog->getField().setText (c.typed, true);
        dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // The second Return reaches a dialog that has already answered, and it must do nothing.
        // The dialog object therefore has to outlive its first answer, even though it is no longer
        // a child of the roll afterwards.
        dialog->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (roll->gridState.edoDivision, c.expected) << c.typed;
        EXPECT_EQ (pitchDivisionDialog(), nullptr);
        // Gives posted clean-up time to run before the next case opens a new dialog.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }
}
