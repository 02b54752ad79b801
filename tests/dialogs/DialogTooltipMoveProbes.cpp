// The tooltips of the painted dialogs in a real window on a private X server, the real pointer moved
// from one control to the next: one tip shows at a time, and it is the tip of the control under the
// pointer, shown where the pointer is, even when two controls share one text (the close box and
// Cancel).
#include "DialogWindowTestSupport.h"
#include "ToolDialogTestSupport.h"

#include "dialogs/GrooveDialog.h"
#include "dialogs/QuantizeDialog.h"
#include "dialogs/ToolDialogFrame.h"
#include "support/RealPointer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
struct Stage : juce::Component
{
    Stage() { setOpaque (true); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
};

void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

template <typename T>
void findAll (juce::Component& root, std::vector<T*>& out)
{
    if (auto* t = dynamic_cast<T*> (&root))
        out.push_back (t);
    for (auto* child : root.getChildren())
        findAll (*child, out);
}

std::vector<juce::TooltipWindow*> shownTips (juce::Component& root)
{
    std::vector<juce::TooltipWindow*> all, shown;
    findAll (root, all);
    for (auto* w : all)
        if (w->isVisible())
            shown.push_back (w);
    return shown;
}

/** Waits out the tip delay (450 ms) with room for a loaded machine. */
std::vector<juce::TooltipWindow*> tipsOnceSettled (juce::Component& root)
{
    runMessages (1500);
    return shownTips (root);
}

struct Control
{
    const char* name;
    juce::Point<float> at;   // dialog pixels
    juce::String tip;
};

struct TipCase
{
    const char* name;
    int baseWidth, baseHeight;
    std::function<std::unique_ptr<juce::Component>()> make;
    std::function<std::vector<Control> (juce::Component&, float)> controls;
};

const TipCase kTipCases[] = {
    { "Groove", GrooveDialog::kBaseWidth, GrooveDialog::kBaseHeight, [] { return std::make_unique<GrooveDialog>(); },
      [] (juce::Component& d, float s)
      {
          auto& g = dynamic_cast<GrooveDialog&> (d);
          const auto W = (float) d.getWidth(), H = (float) d.getHeight();
          return std::vector<Control> {
              { "the close box", g.getCloseBounds().getCentre(), "Close and put everything back (Esc)" },
              { "Cancel", g.getCancelBounds().getCentre(), "Close and put everything back (Esc)" },
              { "Keep live", { W - 54.0f * s, H - 21.0f * s },
                "Keep the groove running: the grid stays swung, notes sit in the pocket, and new notes are born in it. "
                "Re-open any time to change or remove it." },
              { "the close box again", g.getCloseBounds().getCentre(), "Close and put everything back (Esc)" },
          };
      } },
    { "Quantize", QuantizeDialog::kBaseWidth, QuantizeDialog::kBaseHeight, [] { return std::make_unique<QuantizeDialog>(); },
      [] (juce::Component& d, float s)
      {
          auto& q = dynamic_cast<QuantizeDialog&> (d);
          return std::vector<Control> {
              { "the close box", (q.getCloseBounds() * s).getCentre(), "Close and restore everything (Esc)" },
              { "Cancel", (q.getCancelBounds() * s).getCentre(), "Close and restore everything (Esc)" },
              { "Apply", (q.getApplyBounds() * s).getCentre(), "Commit as one undo step (Enter)" },
              { "the close box again", (q.getCloseBounds() * s).getCentre(), "Close and restore everything (Esc)" },
          };
      } },
};
} // namespace

class DialogTooltipMoves : public DialogInARealWindow
{
};

// After each move: one tip, of the size its text takes, placed where the framework places a fresh
// tip for the pointer's position.
TEST_F (DialogTooltipMoves, eachControlShowsItsOwnTipAtThePointerAfterTheLastOne)
{
    const float s = ToolDialogFrame::scale();

    for (const auto& c : kTipCases)
    {
        SCOPED_TRACE (c.name);
        const int w = (int) ((float) c.baseWidth * s), h = (int) ((float) c.baseHeight * s);
        Stage stage;
        stage.setBounds (20, 20, w + 80, h + 80);
        stage.addToDesktop (0);
        stage.setVisible (true);
        stage.toFront (true);
        juce::Desktop::setMousePosition ({ 1270, 1015 });

        auto dialog = c.make();
        dialog->setBounds (40, 40, w, h);
        stage.addAndMakeVisible (*dialog);
        runMessages (300);

        for (const auto& control : c.controls (*dialog, s))
        {
            SCOPED_TRACE (control.name);
            glimmerode::testing::movePointerTo (*dialog, control.at);
            const auto shown = tipsOnceSettled (stage);
            ASSERT_EQ (shown.size(), 1u);
            auto& tip = *shown.front();
            ASSERT_EQ (tip.getParentComponent(), dialog.get());
            const auto pointer = control.at.roundToInt();
            const auto expected = tip.getLookAndFeel().getTooltipBounds (control.tip, pointer, dialog->getLocalBounds());
            EXPECT_EQ (tip.getBounds(), expected) << "the tip shows " << control.name << "'s text by the pointer";
        }

        stage.removeFromDesktop();
    }
}
