// A header menu opened by a press, delivered through the window as the window system delivers it:
// one press on FILE opens the File menu, also when that press first closes another pop-up.
#include "EditorTestSupport.h"

#include "editor/ConfirmDialog.h"
#include "editor/TransportButtons.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/core/RollCoreSteps.h"
#include "support/VirtualDisplay.h"

#include <optional>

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

/** A press and release of the left button at a point of a component (its centre when not given),
    through its window. */
void pressThroughWindow (juce::Component& target, std::optional<juce::Point<float>> point = std::nullopt)
{
    auto* peer = target.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = peer->getComponent().getLocalPoint (&target, point.value_or (target.getLocalBounds().getCentre().toFloat()));
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, now);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation, now + 60);
}
} // namespace

class HeaderMenuPress : public EditorOnDisplayFixture
{
protected:
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runMessages (50);
        EditorOnDisplayFixture::TearDown();
    }
};

TEST_F (HeaderMenuPress, onePressOnFileOpensTheFileMenuAlsoWhenThePressClosesAComboBoxListOfAnotherWindow)
{
    if (const auto missing = privateDisplayMissing())
        GTEST_SKIP() << *missing;

    // The first-start question comes up over the whole window 600 ms after it opens, sooner than
    // this test's press on a loaded machine: it is answered, as in a fresh window a user has met.
    processor->outputModeChosen.store (true);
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

namespace
{
/** A key pressed and released as the window system delivers it: the key goes down, the window
    hands the press to its focused component, the key comes up. */
void tapThroughWindow (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyUpOrDown (true);
    peer->handleKeyPress (key);
    peer->handleKeyUpOrDown (false);
}
} // namespace

// Playback started with the Play button and stopped with the space bar, as a musician sketching does;
// right after, one press on FILE opens the menu and it stays open, and once it is closed, the next
// press opens it again.
TEST_F (HeaderMenuPress, afterTheSpaceBarStopsPlaybackEachPressOnFileOpensTheMenuAndItStaysOpen)
{
    if (const auto missing = privateDisplayMissing())
        GTEST_SKIP() << *missing;

    auto& shell = showInWindow (*processor, openEditor());
    shell.getPianoRoll()->grabKeyboardFocus();
    runMessages (50);

    pressThroughWindow (child<PlayButton>());
    runMessages (50);
    ASSERT_TRUE (processor->internalPlaying.load()) << "Play started playback";
    tapThroughWindow (shell, juce::KeyPress (juce::KeyPress::spaceKey));
    runMessages (50);
    ASSERT_FALSE (processor->internalPlaying.load()) << "the space bar stopped it";

    for (const auto* press : { "the first press on FILE after the space bar", "the next press on FILE" })
    {
        SCOPED_TRACE (press);
        pressThroughWindow (child<FileButton>());
        ASSERT_TRUE (menuShowsWithin (3000)) << "the File menu opens";
        runMessages (300);
        ASSERT_EQ (openMenuWindows(), 1) << "and stays open";
        keyThroughWindow (shell, juce::KeyPress (juce::KeyPress::escapeKey));
        for (int waited = 0; waited < 3000 && openMenuWindows() != 0; waited += 50)
            runMessages (50);
        ASSERT_EQ (openMenuWindows(), 0) << "Escape closed it";
    }
}

// The roll had the keys before the menu opened, and the window hands them back to it when the menu
// closes: the card shown meanwhile takes them back, so Enter answers it without a click first.
TEST_F (HeaderMenuPress, enterAnswersTheNewWorkspaceCardOpenedFromTheFileMenuWithoutAClickFirst)
{
    if (const auto missing = privateDisplayMissing())
        GTEST_SKIP() << *missing;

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
    if (const auto missing = privateDisplayMissing())
        GTEST_SKIP() << *missing;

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
    if (const auto missing = privateDisplayMissing())
        GTEST_SKIP() << *missing;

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

namespace
{
/** The roll's own question after a change of its tuning grid, over the roll only. */
ConfirmDialog& askAboutTheRollsGrid (GlimmerodeAudioProcessor& processor, PianoRollEditor& roll)
{
    processor.getNoteSequence().addNoteAt (61, 0.0, 1.0);
    roll.gridState.edoDivision = 19;
    RollCoreSteps { roll }.changeTuningGrid();
    runMessages (100);
    auto* question = findChild<ConfirmDialog> (roll);
    EXPECT_NE (question, nullptr) << "the roll asks about its grid";
    return *question;
}

/** Counts the focus changes the window makes. */
struct FocusChanges : juce::FocusChangeListener
{
    FocusChanges() { juce::Desktop::getInstance().addFocusChangeListener (this); }
    ~FocusChanges() override { juce::Desktop::getInstance().removeFocusChangeListener (this); }
    void globalFocusChanged (juce::Component*) override { ++count; }
    int count = 0;
};
} // namespace

// The roll's grid question covers the roll only: the header beside it still takes the keys it is
// given, and a tempo typed into the header's box goes there, not to the question.
TEST_F (HeaderMenuPress, aTempoTypedInTheHeaderWhileTheRollAsksAboutItsGridGoesIntoTheTempoBox)
{
    if (const auto missing = privateDisplayMissing())
        GTEST_SKIP() << *missing;

    auto& shell = showInWindow (*processor, openEditor());
    auto& roll = *shell.getPianoRoll();
    auto& question = askAboutTheRollsGrid (*processor, roll);
    ASSERT_TRUE (question.isShowing());
    const auto notesBefore = processor->getNoteSequence().getNotes();

    auto& tempo = child<BpmDisplay>();
    tempo.beginTextEdit();
    runMessages (200);
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_TRUE (focused != nullptr && tempo.isParentOf (focused)) << "the tempo box keeps the keys";

    keyThroughWindow (shell, juce::KeyPress (juce::KeyPress::returnKey));
    runMessages (100);
    EXPECT_EQ (findChild<ConfirmDialog> (roll), &question) << "Return went to the tempo box: the question is still open";
    ASSERT_EQ (processor->getNoteSequence().getNotes().size(), 1u);
    EXPECT_EQ (processor->getNoteSequence().getNotes()[0].exactPitch(), notesBefore[0].exactPitch()) << "and no note was conformed";
}

// Over the roll's open grid question the New Workspace card takes the keys and keeps them: the two
// cards do not hand the focus to and fro, and Return answers the card in front.
TEST_F (HeaderMenuPress, theNewWorkspaceCardOverTheRollsGridQuestionKeepsTheKeys)
{
    if (const auto missing = privateDisplayMissing())
        GTEST_SKIP() << *missing;

    auto& shell = showInWindow (*processor, openEditor());
    auto& roll = *shell.getPianoRoll();
    ASSERT_TRUE (askAboutTheRollsGrid (*processor, roll).isShowing());

    shell.confirmNewWorkspace();
    runMessages (200);
    auto* card = shell.getActiveDialog();
    ASSERT_NE (card, nullptr);

    FocusChanges changes;
    runMessages (500);
    EXPECT_LT (changes.count, 3) << "the focus settles";
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), card) << "on the card in front";

    keyThroughWindow (shell, juce::KeyPress (juce::KeyPress::returnKey));
    runMessages (100);
    EXPECT_EQ (shell.getActiveDialog(), nullptr) << "Return answered the New Workspace card";
    EXPECT_TRUE (processor->getNoteSequence().getNotes().empty());
}

// The card asked for twice in a row is one card: one Return answers it once and leaves none behind,
// and one press on FILE opens the menu after it.
TEST_F (HeaderMenuPress, theNewWorkspaceCardAskedForTwiceAnswersOneReturnOnceAndFileOpensOnOnePressAfter)
{
    if (const auto missing = privateDisplayMissing())
        GTEST_SKIP() << *missing;

    auto& shell = showInWindow (*processor, openEditor());
    processor->getNoteSequence().addNoteAt (60, 0.0, 1.0);
    shell.confirmNewWorkspace();
    runMessages (100);
    shell.confirmNewWorkspace();
    runMessages (200);
    std::vector<ConfirmDialog*> cards;
    findChildren<ConfirmDialog> (shell, cards);
    EXPECT_EQ (cards.size(), 1u) << "one card shows";

    keyThroughWindow (shell, juce::KeyPress (juce::KeyPress::returnKey));
    runMessages (100);
    cards.clear();
    findChildren<ConfirmDialog> (shell, cards);
    EXPECT_TRUE (cards.empty()) << "Return answered it";
    EXPECT_TRUE (processor->getNoteSequence().getNotes().empty());

    pressThroughWindow (child<FileButton>());
    EXPECT_TRUE (menuShowsWithin (3000)) << "one press on FILE after the card";
}

// A press on the dimmed backdrop outside the card cancels it and keeps the notes; one press on FILE
// then opens the menu.
TEST_F (HeaderMenuPress, aPressOutsideTheNewWorkspaceCardCancelsItAndFileOpensOnOnePressAfter)
{
    if (const auto missing = privateDisplayMissing())
        GTEST_SKIP() << *missing;

    auto& shell = showInWindow (*processor, openEditor());
    processor->getNoteSequence().addNoteAt (60, 0.0, 1.0);
    chooseNewWorkspaceFromTheFileMenu (shell, child<FileButton>());
    auto* card = findChild<ConfirmDialog> (shell);
    ASSERT_NE (card, nullptr);

    // The backdrop just below the card.
    pressThroughWindow (*card, card->getCardBounds().getCentre().withY (card->getCardBounds().getBottom() + 20.0f));
    runMessages (100);
    EXPECT_EQ (findChild<ConfirmDialog> (shell), nullptr) << "the press outside cancelled the card";
    EXPECT_EQ (processor->getNoteSequence().getNotes().size(), 1u) << "and kept the notes";

    pressThroughWindow (child<FileButton>());
    EXPECT_TRUE (menuShowsWithin (3000)) << "one press on FILE after the card";
}
