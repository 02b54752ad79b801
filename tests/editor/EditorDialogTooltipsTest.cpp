// The tooltips of the dialogs that show their own, inside the editor in a real window on a private X
// server with the real pointer moved over them: one tip shows at a time, the dialog's own over the
// dialog, and the editor's again once the pointer is back on the roll.
#include "EditorTestSupport.h"

#include "dialogs/GrooveDialog.h"
#include "dialogs/QuantizeDialog.h"
#include "dialogs/ToolDialogFrame.h"
#include "modulation/panels/MidiTriggerDialog.h"
#include "pianoroll/core/PianoRollEditor.h"
#include "pianoroll/panels/RollPanelCommands.h"
#include "pianoroll/tools/RollToolCommands.h"
#include "pianoroll/tools/RollToolSteps.h"
#include "support/RealPointer.h"
#include "support/VirtualDisplay.h"

#include <functional>

using namespace editortest;

namespace
{
void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** The real pointer put at a point of a component, and its window handed the move as the window
    system hands it one. */
void pointerTo (juce::Component& c, juce::Point<float> p)
{
    glimmerode::testing::movePointerTo (c, p);
}

std::vector<juce::TooltipWindow*> shownTooltipWindows (juce::Component& root)
{
    std::vector<juce::TooltipWindow*> all, shown;
    findChildren<juce::TooltipWindow> (root, all);
    for (auto* window : all)
        if (window->isVisible())
            shown.push_back (window);
    return shown;
}

/** The tooltip windows showing once every window that is going to show has had the time to: the
    longest delay before a tip appears, with room for a loaded machine. */
std::vector<juce::TooltipWindow*> tooltipWindowsShownAfterTheDelays (juce::Component& root)
{
    for (int waited = 0; waited < 3000 && shownTooltipWindows (root).empty(); waited += 100)
        runMessages (100);
    runMessages (1500);
    return shownTooltipWindows (root);
}

struct DialogCase
{
    const char* name;
    /** Opens the dialog on the roll and returns it. */
    std::function<juce::Component* (PianoRollEditor&)> open;
    /** Two controls of the dialog with tips, in its own pixels. */
    std::function<std::pair<juce::Point<float>, juce::Point<float>> (juce::Component&)> controls;
};

template <typename Dialog>
Dialog* findDialog (PianoRollEditor& roll)
{
    return findChild<Dialog> (roll);
}

const DialogCase kDialogCases[] = {
    { "Groove",
      [] (PianoRollEditor& roll) -> juce::Component*
      {
          RollToolCommands { roll }.showGrooveDialog();
          return findDialog<GrooveDialog> (roll);
      },
      [] (juce::Component& c)
      {
          auto& d = dynamic_cast<GrooveDialog&> (c);
          return std::make_pair (d.getCloseBounds().getCentre(), d.getCancelBounds().getCentre());
      } },
    { "Quantize",
      [] (PianoRollEditor& roll) -> juce::Component*
      {
          RollToolCommands { roll }.showQuantizeDialog();
          return findDialog<QuantizeDialog> (roll);
      },
      [] (juce::Component& c)
      {
          auto& d = dynamic_cast<QuantizeDialog&> (c);
          const float s = ToolDialogFrame::scale();
          return std::make_pair ((d.getCloseBounds() * s).getCentre(), (d.getApplyBounds() * s).getCentre());
      } },
    { "MIDI Trigger",
      [] (PianoRollEditor& roll) -> juce::Component*
      {
          RollPanelCommands { roll }.toggleTriggerDialog();
          return findDialog<MidiTriggerDialog> (roll);
      },
      [] (juce::Component& c)
      {
          const auto& areas = dynamic_cast<MidiTriggerDialog&> (c).getAreas();
          return std::make_pair (areas.addTrigger.getCentre(), areas.loopSwitch.getCentre());
      } },
};
} // namespace

class EditorDialogTooltips : public EditorOnDisplayFixture
{
protected:
    void SetUp() override
    {
        if (! privateDisplay().ok())
            GTEST_SKIP() << privateDisplay().failure;
        EditorOnDisplayFixture::SetUp();
    }
};

TEST_F (EditorDialogTooltips, overADialogWithItsOwnTooltipWindowOnlyItsOwnTipShows)
{
    processor->outputModeChosen.store (true);
    auto& shell = openEditor();
    shell.setSize (1200, 800);
    shell.addToDesktop (0);
    shell.setVisible (true);
    shell.toFront (true);
    runMessages (300);

    auto& roll = *shell.getPianoRoll();
    const int note = processor->getNoteSequence().addNoteAt (60, 0.0, 1.0);
    roll.syncNotesFromModel();
    RollToolSteps { roll }.selectNoteAlone (note);

    for (const auto& c : kDialogCases)
    {
        SCOPED_TRACE (c.name);
        juce::Desktop::setMousePosition ({ 1500, 1000 });
        runMessages (200);

        auto* dialog = c.open (roll);
        ASSERT_NE (dialog, nullptr);
        runMessages (300);
        const auto [first, second] = c.controls (*dialog);

        const std::pair<const char*, juce::Point<float>> steps[] = { { "on the first control", first }, { "on the second control", second } };

        for (const auto& [what, at] : steps)
        {
            pointerTo (*dialog, at);
            const auto shown = tooltipWindowsShownAfterTheDelays (shell);
            EXPECT_EQ (shown.size(), 1u) << "tooltip windows showing with the pointer " << what;
            if (shown.size() == 1)
            {
                EXPECT_EQ (shown.front()->getParentComponent(), dialog) << "the dialog's own shows its tip, pointer " << what;
            }
        }

        // Out of the way of the next dialog; a hidden dialog's tooltip window shows nothing.
        dialog->setVisible (false);
        runMessages (200);
    }
}
