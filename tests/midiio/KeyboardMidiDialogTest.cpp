// The "Computer Keyboard" panel: its key rows per layout, its note labels, and its presses, alone
// and inside the roll that owns the on/off state and the octave.
#include "editor/EditorTestSupport.h"
#include "midiio/panels/KeyboardMidiDialog.h"
#include "model/NoteSequence.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "settings/RedirectedFolders.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "pianoroll/mouse/RollMouseHandlers.h"

using editortest::mouseAt;

namespace
{
class KeyboardMidiDialogTest : public RedirectedFolders
{
protected:
    void SetUp() override
    {
        // The settings object is shared by all tests in the program, so the scale and layout are
        // set afresh each time. The pixel bounds expected below and the change from layout 0 to 1
        // depend on them.
        RedirectedFolders::SetUp();
        UserSettings::instance().uiScale = 100;
        UserSettings::instance().uiScalePlugin = -1;
        UserSettings::instance().keyboardLayout = 0;
    }

    // Draws into a throwaway image of the component's own size, so that paint runs without a
    // window.
    static void paint (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
        juce::Graphics g (image);
        c.paint (g);
    }

    // Sends the mouse-down alone, with no mouse-up after it, so a button tested through this has
    // to act on the press itself.
    static void press (juce::Component& c, juce::Point<float> p) { c.mouseDown (mouseAt (c, p, editortest::leftButton)); }
};

// Joins a row's labels into one string that can be compared at a glance; gaps show up as spaces,
// as in " 23 567 90". The cast through unsigned char keeps a label above 127 from turning negative
// when it is widened.
juce::String labelsOf (const KeyboardMidiDialog::KeyRow& row)
{
    juce::String s;
    for (const auto& cap : row)
        s << juce::String::charToString ((juce::juce_wchar) (unsigned char) cap.label);
    return s;
}
} // namespace

TEST_F (KeyboardMidiDialogTest, eachLayoutMovesOnlyItsOwnKeysAndKeepsTheSemitones)
{
    // Layout 1 trades Q with A and W with Z, and moves M up beside L, which shifts the punctuation
    // along. Layout 2 trades Y with Z. Layout 7 is expected to give the same rows as layout 0.
    const struct
    {
        int layout;
        const char* upperWhite;
        const char* lowerBlack;
        const char* lowerWhite;
    } cases[] = { { 0, "QWERTYUIOP", "SD GHJ L; ", "ZXCVBNM,./" },
                  { 1, "AZERTYUIOP", "SD GHJ LM ", "WXCVBN,;:!" },
                  { 2, "QWERTZUIOP", "SD GHJ L; ", "YXCVBNM,./" },
                  { 7, "QWERTYUIOP", "SD GHJ L; ", "ZXCVBNM,./" } };

    for (const auto& c : cases)
    {
        const auto rows = KeyboardMidiDialog::keyRowsFor (c.layout);
        EXPECT_EQ (labelsOf (rows[0]), " 23 567 90") << c.layout;
        EXPECT_EQ (labelsOf (rows[1]), c.upperWhite) << c.layout;
        EXPECT_EQ (labelsOf (rows[2]), c.lowerBlack) << c.layout;
        EXPECT_EQ (labelsOf (rows[3]), c.lowerWhite) << c.layout;
        EXPECT_EQ (rows[3][0].semitone, 0);
        // The upper row's tenth key is an E, two octaves and four semitones above the lowest key:
        // 2 * 12 + 4 = 28.
        EXPECT_EQ (rows[1][9].semitone, 28);
        EXPECT_EQ (rows[0][0].semitone, -1) << "a gap";
        EXPECT_TRUE (rows[2][0].black);
    }

    // The keys are named as the roll's key column names their rows: octave 3's lowest key is C3,
    // the octave the "Octave: C3" row names.
    EXPECT_EQ (KeyboardMidiDialog::noteName (36), "C3") << "octave 3's lowest key";
    EXPECT_EQ (KeyboardMidiDialog::noteName (60), "C5");
    // Octave 8 starts at 8 * 12 = 96, and the highest key adds 28, which gives 124. Dividing by 12
    // leaves octave 10 and remainder 4, an E. Note 128 lies past MIDI's last note, 127, and gets
    // an empty name.
    EXPECT_EQ (KeyboardMidiDialog::noteName (124), "E10") << "octave 8's highest key is still labelled";
    EXPECT_EQ (KeyboardMidiDialog::noteName (128), "");
}

TEST_F (KeyboardMidiDialogTest, theRollOpensItOnceAndItsButtonsSetLayoutOctaveAndSwitch)
{
    NoteSequence sequence;
    PianoRollEditor roll (sequence);
    roll.setBounds (0, 0, 1200, 800);
    RollToolCommands { roll }.showKeyboardMidiDialog();
    auto* dialog = RollCoreSteps { roll }.getKeyboardMidiDialog();
    ASSERT_NE (dialog, nullptr);
    // In the 1200 by 800 roll this leaves 20 pixels free on the right (1200 - 800 - 380) and 70
    // below (800 - 310 - 420).
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (800, 310, 380, 420));
    RollToolCommands { roll }.showKeyboardMidiDialog();
    EXPECT_EQ (RollCoreSteps { roll }.getKeyboardMidiDialog(), dialog) << "asked again, it only comes to the front";

    paint (*dialog);
    press (*dialog, dialog->layoutButtonBounds[1].getCentre());
    EXPECT_EQ (UserSettings::instance().keyboardLayout, 1);
    EXPECT_TRUE (settingsFile().loadFileAsString().contains ("\"keyboardLayout\": 1")) << "written at once";

    ASSERT_EQ (roll.quickSettings.keyboardOctave, 3);
    paint (*dialog);
    press (*dialog, dialog->octaveUpBounds.getCentre());
    EXPECT_EQ (roll.quickSettings.keyboardOctave, 4);
    // The octave is set straight to each end of its range, so a single press shows whether the
    // button stops there.
    roll.quickSettings.keyboardOctave = 8;
    press (*dialog, dialog->octaveUpBounds.getCentre());
    EXPECT_EQ (roll.quickSettings.keyboardOctave, 8) << "the ends of 0..8 hold";
    roll.quickSettings.keyboardOctave = 0;
    press (*dialog, dialog->octaveDownBounds.getCentre());
    EXPECT_EQ (roll.quickSettings.keyboardOctave, 0);

    // The roll's grid menu labels its "Computer Keyboard" item (14) from the dialog's switch.
    const auto gridMenuKeyboardItem = [&roll]
    {
        // The menu is built anew on each call, so its text follows the switch as it is now. If
        // item 14 were absent, the empty string returned would fail both comparisons below.
        const auto menu = RollMouseHandlers { roll }.buildGridMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (it.getItem().itemID == 14)
                return it.getItem().text;
        return juce::String();
    };
    press (*dialog, dialog->toggleBounds.getCentre());
    EXPECT_TRUE (RollCoreSteps { roll }.isComputerKeyboardEnabled());
    EXPECT_EQ (gridMenuKeyboardItem(), "Computer Keyboard  (On)");
    press (*dialog, dialog->toggleBounds.getCentre());
    EXPECT_FALSE (RollCoreSteps { roll }.isComputerKeyboardEnabled());
    EXPECT_EQ (gridMenuKeyboardItem(), "Computer Keyboard");

    const auto before = dialog->getPosition();
    // The drag moves the pointer 30 pixels right and 20 down. Only a change of position is
    // checked, not the distance.
    dialog->mouseDown (mouseAt (*dialog, { 60.0f, 28.0f }, editortest::leftButton));
    dialog->mouseDrag (mouseAt (*dialog, { 90.0f, 48.0f }, editortest::leftButton));
    dialog->mouseUp (mouseAt (*dialog, { 90.0f, 48.0f }, editortest::leftButton));
    EXPECT_NE (dialog->getPosition(), before) << "the title band drags, even over the title";
    EXPECT_NE (RollCoreSteps { roll }.getKeyboardMidiDialog(), nullptr);

    // From here on the roll no longer hands out the dialog, so the pointer taken at the start must
    // not be used again.
    press (*dialog, dialog->closeBounds.getCentre());
    EXPECT_EQ (RollCoreSteps { roll }.getKeyboardMidiDialog(), nullptr) << "the close button in the band closes instead";
    // Runs the message loop briefly while the roll and the sequence still exist, so that messages
    // posted by the steps above are handled before both are destroyed.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}
