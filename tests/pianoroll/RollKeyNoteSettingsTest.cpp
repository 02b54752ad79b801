// A right press on a key of the key column opens its "Note Settings" dialog; the dialog's result
// names the key, colours its notes in one undo step and reaches the processor's copy.
#include "RollGestureSupport.h"

#include "dialogs/CustomNoteSettingsDialog.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"
#include "processor/SavedViewSettings.h"

using namespace RollTestSupport;

namespace
{
// The using-declarations make these members public here, so the tests can look at the open dialog
// and at the settings stored per key.
class KeyRoll : public ProbeRoll
{
public:
    using ProbeRoll::ProbeRoll;
    using PianoRollEditor::keyNoteDialog;
    using PianoRollEditor::noteLook;
};

// Drives the roll and its dialog by calling their mouse handlers directly. Apply, Clear and Cancel
// act within the click, but the dialog goes away in a later message, so a test calls settle()
// before it expects keyNoteDialog to be null.
class RollKeyNoteSettings : public ProcessorRollTest<KeyRoll>
{
protected:
    // The point is in the roll's own coordinates and serves as both the current and the mouse-down
    // position: a single press without a drag.
    void rightPress (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        roll->mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::rightButtonModifier,
                           0.0f, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(), now, at, now, 1, false });
    }

    // pitchToY gives the top of the key's row; half a key height more is its middle, clear of the
    // neighbouring keys.
    float yOf (int pitch) { return RollCoordinateSteps { *roll }.pitchToY (pitch) + RollCoordinateSteps { *roll }.getKeyHeight() * 0.5f; }

    // Presses 10 px from the left edge, inside the key column. The check is an EXPECT because
    // GoogleTest's ASSERT macros need a function returning void. The returned reference ends with
    // the dialog: do not use it after settle() has run a pending close or after a press on another
    // key.
    CustomNoteSettingsDialog& openOn (int pitch)
    {
        rightPress ({ 10.0f, yOf (pitch) });
        EXPECT_NE (roll->keyNoteDialog, nullptr);
        return *roll->keyNoteDialog;
    }

    /** Clicks a point of the dialog as the user would. */
    static void click (CustomNoteSettingsDialog& dialog, juce::Rectangle<float> target)
    {
        // The target is in the dialog's coordinates, as its get...Bounds() methods return it.
        const auto at = target.getCentre();
        const auto now = juce::Time::getCurrentTime();
        dialog.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                            0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &dialog, &dialog, now, at, now, 1, false });
    }

    // Runs the message loop for 20 ms so that calls posted by a click or key press are delivered.
    static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }
};
} // namespace

TEST_F (RollKeyNoteSettings, ARightPressOnAKeyOpensItsDialogBesideTheColumnAndInsideTheRoll)
{
    roll->viewModel.scrollKey = 60.0f;
    auto& dialog = openOn (64);
    EXPECT_EQ (dialog.getKey(), 64);
    // The dialog leaves a gap of 4 px to the key column, the same margin it keeps to the roll's
    // bottom edge.
    EXPECT_EQ (dialog.getX(), roll->viewModel.keyColumnWidth + 4);
    EXPECT_EQ (dialog.getWidth(), 300);
    EXPECT_EQ (dialog.getHeight(), 190);
    EXPECT_GE (dialog.getY(), roll->viewModel.headerHeight);
    EXPECT_LE (dialog.getBottom(), roll->getHeight() - 4);
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getParentComponent(), roll.get());

    // A press just under the header puts the dialog's top on the header's bottom; a second key
    // replaces the first dialog.
    rightPress ({ 10.0f, (float) roll->viewModel.headerHeight + 1.0f });
    // The reference taken for key 64 belongs to the replaced dialog, so from here on the test goes
    // through keyNoteDialog.
    ASSERT_NE (roll->keyNoteDialog, nullptr);
    EXPECT_EQ (roll->keyNoteDialog->getY(), roll->viewModel.headerHeight);
    // Counts the roll's children because the pointer alone would not show a first dialog that was
    // still attached to the roll.
    int dialogs = 0;
    for (auto* child : roll->getChildren())
        dialogs += dynamic_cast<CustomNoteSettingsDialog*> (child) != nullptr ? 1 : 0;
    EXPECT_EQ (dialogs, 1);

    // Turning auto colour on grows the dialog to show the swatches and keeps it in the roll.
    auto& latest = *roll->keyNoteDialog;
    // The bounds are asked for again before each click, since the toggle changes the dialog's
    // height from 190 to 260 and back.
    click (latest, latest.getToggleBounds());
    EXPECT_EQ (latest.getHeight(), 260);
    EXPECT_EQ (latest.getSwatchBounds().size(), 12u);
    EXPECT_LE (latest.getBottom(), roll->getHeight() - 4);
    click (latest, latest.getToggleBounds());
    EXPECT_EQ (latest.getHeight(), 190);
    EXPECT_TRUE (latest.getSwatchBounds().empty());
}

TEST_F (RollKeyNoteSettings, ANameLabelsTheKeyWidensTheColumnAndReachesTheProcessor)
{
    const int widthBefore = roll->viewModel.keyColumnWidth;
    auto& dialog = openOn (57);
    // The spaces at both ends must be gone from the label and from the stored name; those inside
    // stay.
    dialog.getNameField().setText ("  Kick drum in the low room  ");
    click (dialog, dialog.getApplyBounds());

    EXPECT_EQ (roll->getKeyLabel (57), "Kick drum in the low room");
    EXPECT_GT (roll->viewModel.keyColumnWidth, widthBefore);
    // Stops the test if the entry is missing, because at() would throw on an absent key.
    ASSERT_EQ (processor->savedView->customNoteSettings.count (57), 1u);
    EXPECT_EQ (processor->savedView->customNoteSettings.at (57).customName, "Kick drum in the low room");
    EXPECT_NE (roll->keyNoteDialog, nullptr) << "the dialog closes by a deferred call";
    settle();
    EXPECT_EQ (roll->keyNoteDialog, nullptr);

    // Apply with an empty name and auto colour off leaves no entry: the key shows its note name.
    auto& again = openOn (57);
    // A reopened dialog starts from the stored name, so emptying the field below is a real change.
    EXPECT_EQ (again.getNameField().getText(), "Kick drum in the low room");
    again.getNameField().setText ("");
    click (again, again.getApplyBounds());
    EXPECT_EQ (roll->noteLook.keyNoteSettings.count (57), 0u);
    EXPECT_TRUE (processor->savedView->customNoteSettings.empty());
    // The label falls back to the note name. Key 60 is called C5 here, so 57, three semitones
    // lower, is A4.
    EXPECT_EQ (roll->getKeyLabel (57), "A4");
    settle();
}

TEST_F (RollKeyNoteSettings, AutoColourRecoloursTheKeysNotesInOneUndoStepAndClearKeepsTheirColours)
{
    const int onKey = sequence().addNoteAt (60, 0.0, 1.0);
    const int alsoOnKey = sequence().addNoteAt (60, 2.0, 1.0);
    const int elsewhere = sequence().addNoteAt (62, 1.0, 1.0);
    // The notes were added to the sequence directly, so the roll has to take them over before the
    // dialog works on them.
    roll->syncNotesFromModel();
    // Read after the three notes are added, so the difference counts just what Apply does.
    const auto before = sequence().getUndoCount();

    auto& dialog = openOn (60);
    // The order matters: with auto colour off the dialog has no swatches, and taking index 3 would
    // read past an empty list.
    click (dialog, dialog.getToggleBounds());
    click (dialog, dialog.getSwatchBounds()[3]);
    click (dialog, dialog.getApplyBounds());

    EXPECT_EQ (sequence().getUndoCount(), before + 1);
    for (const int id : { onKey, alsoOnKey })
    {
        // Both notes on key 60 must carry the fourth swatch's colour in both of their colour
        // fields, while the note on 62 stays as it was.
        const auto* note = sequence().findNote (id);
        EXPECT_TRUE (note->hasCustomColours);
        EXPECT_EQ (note->colourA, 0xFFF59E0Bu);
        EXPECT_EQ (note->colourB, 0xFFF59E0Bu);
        EXPECT_FALSE (note->usesDefaultDesign);
    }
    EXPECT_FALSE (sequence().findNote (elsewhere)->hasCustomColours);
    EXPECT_TRUE (roll->noteLook.keyNoteSettings.at (60).autoColour);

    // Undo takes the colours back but keeps the key's entry.
    sequence().undo();
    EXPECT_FALSE (sequence().findNote (onKey)->hasCustomColours);
    EXPECT_EQ (roll->noteLook.keyNoteSettings.count (60), 1u);
    settle();

    // A key without notes still takes one undo step.
    const auto beforeEmpty = sequence().getUndoCount();
    // No swatch is clicked here; turning auto colour on is enough for Apply to count as a
    // colouring.
    auto& empty = openOn (67);
    click (empty, empty.getToggleBounds());
    click (empty, empty.getApplyBounds());
    EXPECT_EQ (sequence().getUndoCount(), beforeEmpty + 1);
    settle();

    // Clear removes the entry and leaves the notes' colours alone.
    openOn (60);
    // Gives the note a colour that differs from the swatch applied earlier and from the undone
    // state, so a Clear that touched the notes would be seen.
    sequence().setNoteColours (onKey, 0xFF123456u, 0xFF123456u);
    roll->syncNotesFromModel();
    auto& clearing = *roll->keyNoteDialog;
    click (clearing, clearing.getClearBounds());
    EXPECT_EQ (roll->noteLook.keyNoteSettings.count (60), 0u);
    EXPECT_EQ (processor->savedView->customNoteSettings.count (60), 0u);
    EXPECT_EQ (sequence().findNote (onKey)->colourA, 0xFF123456u);
    settle();
}

TEST_F (RollKeyNoteSettings, CancelClosesWithoutChangesAndAClosePendingAfterTheRollIsGoneDoesNothing)
{
    auto& dialog = openOn (64);
    dialog.getNameField().setText ("Snare");
    // The typed name is dropped: Cancel must not leave an entry for key 64.
    click (dialog, dialog.getCancelBounds());
    EXPECT_TRUE (roll->noteLook.keyNoteSettings.empty());
    settle();
    EXPECT_EQ (roll->keyNoteDialog, nullptr);

    auto& pending = openOn (64);
    // There is deliberately no settle() between this click and the reset, so the close is still
    // queued when the roll is destroyed. The pending reference is dead from the reset on.
    click (pending, pending.getCancelBounds());
    roll.reset();
    settle();   // the deferred close finds no roll and does nothing
}

TEST_F (RollKeyNoteSettings, EscapeClosesWithoutChangesFromTheNameFieldAndFromTheDialog)
{
    // A key press goes first to the component that has the focus, so Escape must work from the
    // text field as well as from the dialog. Each action takes the dialog as a parameter because
    // every round opens a new one.
    const struct
    {
        const char* where;
        std::function<void (CustomNoteSettingsDialog&)> press;
    } cases[] = {
        { "in the name field", [] (CustomNoteSettingsDialog& d) { d.getNameField().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
        { "on the dialog", [] (CustomNoteSettingsDialog& d) { d.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        auto& dialog = openOn (64);
        dialog.getNameField().setText ("Snare");
        // Calls the key handler directly, so the test does not depend on which component has the
        // keyboard focus.
        c.press (dialog);
        settle();
        EXPECT_EQ (roll->keyNoteDialog, nullptr);
        EXPECT_TRUE (roll->noteLook.keyNoteSettings.empty());
    }
}

// Needs no roll or processor: the dialog is built alone, painted into an image and judged by
// single pixels.
TEST (CustomNoteSettingsDialogLook, ThePaintedDialogShowsItsControlsAndTheChosenSwatch)
{
    CustomNoteSettingsDialog dialog (60, "C5", "", true, 0xFF3B82F6u);
    // Auto colour is on, so the height must be the one with room for the swatches.
    dialog.setSize (300, CustomNoteSettingsDialog::noteSettingsDialogHeight (true));
    juce::Image image (juce::Image::ARGB, dialog.getWidth(), dialog.getHeight(), true);
    juce::Graphics g (image);
    dialog.paintEntireComponent (g, false);

    // The colour given to the constructor is that of the second swatch, which makes it the chosen
    // one.
    const auto swatch = dialog.getSwatchBounds()[1];
    EXPECT_EQ (image.getPixelAt ((int) swatch.getX() + 3, (int) swatch.getBottom() - 3), juce::Colour (0xFF3B82F6u));
    // One pixel left of the swatch at mid-height, where the ring runs; the 0.8 limit leaves room
    // for soft edges.
    const auto ring = image.getPixelAt ((int) swatch.getX() - 1, (int) swatch.getCentreY());
    EXPECT_GT (ring.getBrightness(), 0.8f) << "the chosen swatch carries a white ring";
    const auto clear = dialog.getClearBounds();
    EXPECT_GT (image.getPixelAt ((int) clear.getX() + 4, (int) clear.getCentreY()).getRed(), 0x08);

    // The given colour counts only while auto colour is on.
    CustomNoteSettingsDialog plain (60, "C5", "", false, 0xFF3B82F6u);
    EXPECT_EQ (plain.getColour(), CustomNoteSettingsDialog::kDefaultColour);
}

TEST_F (RollKeyNoteSettings, AnAutoColouredKeyIsSavedInThePluginStateAsItsOwnElement)
{
    sequence().addNoteAt (64, 0.0, 1.0);
    roll->syncNotesFromModel();
    auto& dialog = openOn (64);
    // Apply without picking a swatch stores the entry with auto colour on, which is the attribute
    // read back below.
    click (dialog, dialog.getToggleBounds());
    click (dialog, dialog.getApplyBounds());
    settle();

    juce::MemoryBlock state;
    // The state comes as a binary block; getXmlFromBinary turns it back into the XML tree it was
    // made from.
    processor->getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    // The other process can read the XML just from disk, so it goes through a temporary file.
    const auto file = juce::File::createTempFile (".xml");
    ASSERT_TRUE (xml->writeTo (file));

    // Read back by a parser of its own, as another program would read the saved state.
    juce::ChildProcess python;
    // Walks the CNS elements at any depth and prints one line for each, with its nn and autoCol
    // attributes.
    const juce::StringArray command { "python3", "-c",
                                      "import sys, xml.etree.ElementTree as E\n"
                                      "for e in E.parse(sys.argv[1]).getroot().iter('CNS'):\n"
                                      "    print(e.get('nn'), e.get('autoCol'))\n",
                                      file.getFullPathName() };
    if (! python.start (command))
    {
        file.deleteFile();
        GTEST_SKIP() << "python3 is not installed here";
    }
    // Waits until the script has ended, so the file may be deleted on the next line.
    const auto printed = python.readAllProcessOutput().trim();
    file.deleteFile();
    // The whole output is compared, so a second CNS element would fail the test as surely as a
    // wrong key or flag.
    EXPECT_EQ (printed, "64 1");
}
