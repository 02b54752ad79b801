// The glue between the roll and its dialogs: a dialog closed from its own handler is deleted on a
// later message-loop turn, a callback finds the roll again only while it lives, and the LFO
// dialog's Delete and Cancel buttons call their callbacks when set.
#include "RollTestSupport.h"

#include "modulation/panels/LFODialog.h"
#include "pianoroll/core/RollLookup.h"

#include <gtest/gtest.h>
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/core/RollCoreSteps.h"

using namespace RollTestSupport;

TEST (RollDialogGlue, ADialogReleasedInItsOwnHandlerIsDeletedLater)
{
    RollFixture<> fixture;
    auto& roll = *fixture.roll;
    RollToolCommands { roll }.showKeyboardMidiDialog();
    auto* dialog = RollCoreSteps { roll }.getKeyboardMidiDialog();
    ASSERT_NE (dialog, nullptr);
    const juce::Component::SafePointer<juce::Component> alive (dialog);

    dialog->onClose();   // as its own close button does
    EXPECT_EQ (RollCoreSteps { roll }.getKeyboardMidiDialog(), nullptr) << "the slot is free at once";
    ASSERT_NE (alive, nullptr) << "not deleted under its own handler";
    EXPECT_EQ (alive->getParentComponent(), nullptr);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (alive, nullptr);
}

TEST (RollDialogGlue, CallbacksFindTheRollOnlyWhileItLives)
{
    auto fixture = std::make_unique<RollFixture<>>();
    const juce::Component::SafePointer<juce::Component> weak (fixture->roll.get());
    EXPECT_EQ (getPianoRollEditor (weak), fixture->roll.get());

    juce::Label other;
    EXPECT_EQ (getPianoRollEditor (juce::Component::SafePointer<juce::Component> (&other)), nullptr) << "another kind of component";

    fixture.reset();
    EXPECT_EQ (getPianoRollEditor (weak), nullptr);
}

TEST (RollDialogGlue, LfoDialogDeleteAndCancelForwardToTheirCallbacks)
{
    LFODialog dialog;
    dialog.getDeleteButton().onClick();   // unset callbacks: nothing happens
    dialog.getCancelButton().onClick();

    int deletes = 0, cancels = 0;
    dialog.onDelete = [&] { ++deletes; };
    dialog.onCancel = [&] { ++cancels; };
    dialog.getDeleteButton().onClick();
    EXPECT_EQ (deletes, 1);
    EXPECT_EQ (cancels, 0);
    dialog.getCancelButton().onClick();
    EXPECT_EQ (cancels, 1);
}
