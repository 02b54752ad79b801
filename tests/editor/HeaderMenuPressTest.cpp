// A header menu opened by a press, delivered through the window as the window system delivers it:
// one press on FILE opens the File menu, also when that press first closes another pop-up.
#include "EditorTestSupport.h"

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
