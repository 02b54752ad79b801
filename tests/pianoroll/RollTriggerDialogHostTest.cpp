// The trigger setup dialog hosted by the roll, with a real processor behind it: what opening shows,
// what each edit and the close hand to the processor, and the playback mode they leave.
#include "RollWithProcessor.h"
#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/paint/RollToolbarState.h"

#include <gtest/gtest.h>

using namespace RollTestSupport;

namespace
{
using RollTriggerDialogHost = RollWithProcessor;

constexpr int kAuto = 0, kTrigger = 1;
} // namespace

TEST_F (RollTriggerDialogHost, anEmptyListOpensWithOneDefaultCueThatTheProcessorSeesOnlyAfterAnEdit)
{
    RollPanelCommands { roll() }.toggleTriggerDialog();
    auto* dialog = roll().toolbarState->cueEditor;
    ASSERT_NE (dialog, nullptr);
    ASSERT_EQ (dialog->cues.size(), 1u);
    const auto& cue = dialog->cues.front();
    EXPECT_EQ (cue.name, "Trigger 1");
    EXPECT_EQ (cue.note, 60);
    EXPECT_TRUE (cue.anyKey);
    EXPECT_TRUE (cue.allOctaves);
    EXPECT_TRUE (cue.enabled);
    EXPECT_EQ (cue.startBeat, 0.0);
    EXPECT_TRUE (processor->getTriggerCues().empty());

    dialog->onChange();
    EXPECT_EQ (processor->getTriggerCues().size(), 1u);
}

TEST_F (RollTriggerDialogHost, aKeyLearnPlaysInTriggerModeUntilTheCloseEndsItAndTheFlagDecides)
{
    struct Case { const char* what; bool triggersOn; int modeAfterClose; };
    for (const auto& c : { Case { "triggers off: back to AUTO", false, kAuto }, Case { "triggers on: TRIGGER stays", true, kTrigger } })
    {
        SCOPED_TRACE (c.what);
        processor->triggerEnabled.store (c.triggersOn);
        RollPanelCommands { roll() }.toggleTriggerDialog();
        auto* dialog = roll().toolbarState->cueEditor;
        ASSERT_NE (dialog, nullptr);

        dialog->learningCue = 0;
        dialog->onChange();
        EXPECT_EQ (roll().playbackState.playbackMode, kTrigger);
        EXPECT_EQ (processor->playbackMode.load(), kTrigger);
        EXPECT_EQ (processor->triggerLearn.armedLearnCue.load(), 0);

        // The second press of the toggle closes the dialog and hands its state over once more.
        dialog->loopWhileHeld = false;
        RollPanelCommands { roll() }.toggleTriggerDialog();
        EXPECT_EQ (roll().toolbarState->cueEditor, nullptr);
        EXPECT_EQ (processor->triggerLearn.armedLearnCue.load(), -1);
        EXPECT_FALSE (processor->triggerLoopWhileHeld.load());
        EXPECT_EQ (roll().playbackState.playbackMode, c.modeAfterClose);
        EXPECT_EQ (processor->playbackMode.load(), c.modeAfterClose);
        processor->triggerLoopWhileHeld.store (true);
    }
}
