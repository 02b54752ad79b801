// A header menu opened by a press, delivered through the window as the window system delivers it:
// one press on FILE opens the File menu, also when that press first closes another pop-up.
#include "EditorTestSupport.h"

#include "editor/ConfirmDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "support/VirtualDisplay.h"

using namespace editortest;

namespace
{
void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** The pop-up menu windows on the desktop. */
int openMenuWindows()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != nullptr && c->getName() == "menu" && c->isVisible())
            ++count;
    return count;
}

/** A press and release of the left button at a point of a component, through its window. */
void pressThroughWindow (juce::Component& target)
{
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = peer->getComponent().getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now + 60);
}
} // namespace

class HeaderMenuPress : public EditorFixture
{
protected:
    void SetUp() override
    {
        if (display().ok())
        {
            ASSERT_TRUE (glimmerode::testing::prepareXlibAsAHostDoes());
        }
        EditorFixture::SetUp();
    }

    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runMessages (50);
        if (editor != nullptr)
            editor->removeFromDesktop();
        EditorFixture::TearDown();
    }

    static glimmerode::testing::ProcessDisplay& display()
    {
        static glimmerode::testing::ProcessDisplay server;
        return server;
    }
};

TEST_F (HeaderMenuPress, onePressOnFileOpensTheFileMenuAlsoWhenThePressClosesAComboBoxListOfAnotherWindow)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;

    auto& shell = openEditor();
    shell.setSize (1000, 700);
    shell.addToDesktop (0);
    shell.setVisible (true);

    // Another window of the program with a combo box whose list is open (the MIDI or audio
    // settings, the voice window): its list is modal.
    juce::Component other;
    juce::ComboBox combo;
    combo.addItem ("One", 1);
    combo.addItem ("Two", 2);
    other.addAndMakeVisible (combo);
    combo.setBounds (0, 0, 200, 24);
    other.setBounds (1100, 100, 220, 40);
    other.addToDesktop (0);
    other.setVisible (true);
    runMessages (100);
    shell.toFront (true);
    combo.showPopup();
    runMessages (200);
    ASSERT_TRUE (combo.isPopupActive());
    ASSERT_EQ (openMenuWindows(), 1);

    pressThroughWindow (child<FileButton>());
    // The list closes and the menu opens over a few turns of the message loop, later on a loaded
    // machine.
    for (int waited = 0; waited < 3000 && (combo.isPopupActive() || openMenuWindows() != 1); waited += 100)
        runMessages (100);
    runMessages (300);

    EXPECT_FALSE (combo.isPopupActive()) << "the press closed the list";
    EXPECT_EQ (openMenuWindows(), 1) << "and the File menu stays open";
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    runMessages (50);
    other.removeFromDesktop();
}

namespace
{
/** The editor in a window of its own with the keys, the first-start question already answered. */
GlimmerodeAudioProcessorEditor& showInWindow (GlimmerodeAudioProcessor& processor, GlimmerodeAudioProcessorEditor& shell)
{
    processor.outputModeChosen.store (true);
    shell.setSize (1000, 700);
    shell.addToDesktop (0);
    shell.setVisible (true);
    shell.toFront (true);
    runMessages (200);
    return shell;
}

/** A key as the window system delivers it: to the window, which hands it to its focused component. */
void keyThroughWindow (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (key);
}

bool menuShowsWithin (int milliseconds)
{
    for (int waited = 0; waited < milliseconds && openMenuWindows() != 1; waited += 50)
        runMessages (50);
    return openMenuWindows() == 1;
}

/** One press on FILE, then the menu's first item ("New Workspace") chosen with Down and Return. */
void chooseNewWorkspaceFromTheFileMenu (juce::Component& window, juce::Component& fileButton)
{
    pressThroughWindow (fileButton);
    ASSERT_TRUE (menuShowsWithin (3000)) << "the File menu opens on one press";
    keyThroughWindow (window, juce::KeyPress (juce::KeyPress::downKey));
    runMessages (50);
    keyThroughWindow (window, juce::KeyPress (juce::KeyPress::returnKey));
    for (int waited = 0; waited < 3000 && (openMenuWindows() != 0 || findChild<ConfirmDialog> (window) == nullptr); waited += 50)
        runMessages (50);
}
} // namespace

// The roll had the keys before the menu opened, and the window hands them back to it when the menu
// closes: the card shown meanwhile takes them back, so Enter answers it without a click first.
TEST_F (HeaderMenuPress, enterAnswersTheNewWorkspaceCardOpenedFromTheFileMenuWithoutAClickFirst)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;

    auto& shell = showInWindow (*processor, openEditor());
    processor->getNoteSequence().addNoteAt (60, 0.0, 1.0);
    shell.getPianoRoll()->grabKeyboardFocus();
    runMessages (50);

    chooseNewWorkspaceFromTheFileMenu (shell, child<FileButton>());
    auto* card = findChild<ConfirmDialog> (shell);
    ASSERT_NE (card, nullptr) << "New Workspace asks first";
    EXPECT_EQ (card->getTitle(), "New Workspace?");

    // The window gives the focus back to the roll, as it does once a pop-up has gone.
    shell.getPianoRoll()->grabKeyboardFocus();
    runMessages (50);
    keyThroughWindow (shell, juce::KeyPress (juce::KeyPress::returnKey));
    runMessages (100);
    EXPECT_EQ (findChild<ConfirmDialog> (shell), nullptr) << "Enter answered the card";
    EXPECT_TRUE (processor->getNoteSequence().getNotes().empty()) << "and cleared the workspace";

    // Right after the answer one press on FILE opens the menu again.
    pressThroughWindow (child<FileButton>());
    EXPECT_TRUE (menuShowsWithin (3000)) << "one press on FILE after a menu item and its card";
}

// The card's Escape and its hint: Escape cancels though no component has the keys, and the line under Cancel
// says what else cancels.
TEST_F (HeaderMenuPress, escapeFromTheWindowCancelsTheCardAndItsHintSaysAClickOutsideCancelsToo)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;

    auto& shell = showInWindow (*processor, openEditor());
    processor->getNoteSequence().addNoteAt (60, 0.0, 1.0);

    chooseNewWorkspaceFromTheFileMenu (shell, child<FileButton>());
    auto* card = findChild<ConfirmDialog> (shell);
    ASSERT_NE (card, nullptr);
    EXPECT_STREQ (ConfirmDialog::kCancelHint, "Esc or a click outside the card: Cancel");
    const auto hint = card->getCancelHintBounds();
    EXPECT_TRUE (card->getCardBounds().contains (hint)) << "the hint lies on the card";
    EXPECT_LE (hint.getRight(), card->getConfirmButtonBounds().getX()) << "under Cancel, left of the confirm button";
    EXPECT_GE (hint.getY(), card->getCancelButtonBounds().getBottom());

    // A window that got the keys back from a closed pop-up may hand them to no component at all.
    juce::Component::unfocusAllComponents();
    runMessages (50);
    keyThroughWindow (shell, juce::KeyPress (juce::KeyPress::escapeKey));
    runMessages (100);
    EXPECT_EQ (findChild<ConfirmDialog> (shell), nullptr) << "Escape cancelled the card";
    EXPECT_EQ (processor->getNoteSequence().getNotes().size(), 1u) << "and kept the notes";
}


// A take ends with a toast on the roll ("n notes placed from voice"); it is painted, not a window
// or a component, and takes no press: one press on FILE opens the menu while it shows, and the
// keys typed next go to the menu, not to the roll.
TEST_F (HeaderMenuPress, onePressOnFileOpensTheMenuWhileATakesToastShows)
{
    if (! display().ok())
        GTEST_SKIP() << display().failure;

    auto& shell = showInWindow (*processor, openEditor());
    shell.getPianoRoll()->grabKeyboardFocus();
    shell.getPianoRoll()->showToast ("23 notes placed from voice  (18.4s take)", "");
    runMessages (50);

    pressThroughWindow (child<FileButton>());
    ASSERT_TRUE (menuShowsWithin (3000)) << "one press on FILE while the toast shows";
    const auto notesBefore = processor->getNoteSequence().getNotes().size();
    keyThroughWindow (shell, juce::KeyPress ('p', juce::ModifierKeys(), 'p'));
    runMessages (100);
    EXPECT_EQ (processor->getNoteSequence().getNotes().size(), notesBefore) << "a typed key reaches no roll shortcut";
}
