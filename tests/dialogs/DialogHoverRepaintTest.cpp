// The painted dialogs show the hover of the control under the pointer after the pointer's own
// moves. A window redraws only what a component asks to have redrawn, so each dialog here is shown
// through a buffered screen: a move that changes what lies under the pointer must ask for the
// repaint, or the screen keeps the look it had.
#include "ToolDialogTestSupport.h"

#include "dialogs/GrooveDialog.h"
#include "dialogs/QuantizeDialog.h"
#include "dialogs/SimplifyDialog.h"
#include "dialogs/ToolDialogFrame.h"
#include "support/BufferedScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using glimmerode::testing::BufferedScreen;

namespace
{
struct HoverCase
{
    const char* name;
    int baseWidth, baseHeight;
    std::function<std::unique_ptr<juce::Component>()> make;
    /** The close box in dialog pixels after the first paint. */
    std::function<juce::Rectangle<float> (juce::Component&, float)> closeBox;
    /** Another control whose idle text is grey and turns white under the pointer (empty: none). */
    std::function<juce::Rectangle<float> (juce::Component&, float)> secondControl;
};

template <typename Dialog>
Dialog& as (juce::Component& c)
{
    return dynamic_cast<Dialog&> (c);
}

const HoverCase kHoverCases[] = {
    { "Groove", GrooveDialog::kBaseWidth, GrooveDialog::kBaseHeight, [] { return std::make_unique<GrooveDialog>(); },
      [] (juce::Component& d, float) { return as<GrooveDialog> (d).getCloseBounds(); },
      [] (juce::Component& d, float) { return as<GrooveDialog> (d).getCancelBounds(); } },
    { "Quantize", QuantizeDialog::kBaseWidth, QuantizeDialog::kBaseHeight, [] { return std::make_unique<QuantizeDialog>(); },
      [] (juce::Component& d, float s) { return as<QuantizeDialog> (d).getCloseBounds() * s; },
      [] (juce::Component& d, float s) { return as<QuantizeDialog> (d).getCancelBounds() * s; } },
    { "Simplify", SimplifyDialog::kNominalWidth, SimplifyDialog::kNominalHeight, [] { return std::make_unique<SimplifyDialog>(); },
      [] (juce::Component& d, float) { return as<SimplifyDialog> (d).getCloseBounds(); }, {} },
};
} // namespace

TEST (DialogHover, movingOntoTheCloseBoxAndOffItAgainRepaintsItsCrossWhiteThenGrey)
{
    for (const int percent : { 100, 150 })
    {
        ScopedUiScale scale (percent);
        const float s = ToolDialogFrame::scale();

        for (const auto& c : kHoverCases)
        {
            SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (percent) + " %");
            auto dialog = c.make();
            dialog->setBounds (40, 40, static_cast<int> ((float) c.baseWidth * s), static_cast<int> ((float) c.baseHeight * s));
            BufferedScreen screen (*dialog, 1400, 900);
            const auto close = c.closeBox (*dialog, s);
            ASSERT_FALSE (close.isEmpty());

            // In first away from the close box (lower left, on no control), then onto it, then off.
            const juce::Point<float> away (20.0f * s, (float) dialog->getHeight() * 0.6f);
            BufferedScreen::movePointer (*dialog, away);
            EXPECT_EQ (screen.whitePixelsIn (close), 0) << "the cross is grey with the pointer elsewhere";
            BufferedScreen::movePointer (*dialog, close.getCentre());
            EXPECT_GT (screen.whitePixelsIn (close), 4) << "the cross turns white under the pointer";
            BufferedScreen::movePointer (*dialog, away);
            EXPECT_EQ (screen.whitePixelsIn (close), 0) << "the cross is grey again once the pointer left it";

            if (c.secondControl)
            {
                const auto other = c.secondControl (*dialog, s);
                BufferedScreen::movePointer (*dialog, other.getCentre());
                EXPECT_GT (screen.whitePixelsIn (other), 4) << "Cancel's text turns white under the pointer";
                BufferedScreen::pointerLeaves (*dialog);
                EXPECT_EQ (screen.whitePixelsIn (other), 0) << "Cancel's text is grey again once the pointer left the dialog";
            }
        }
    }
}
