// The painted dialogs show the hover of the control under the pointer after the pointer's own
// moves. A window redraws only what a component asks to have redrawn, so each dialog here paints
// through a buffered image as a window's content does: a move that changes what lies under the
// pointer must ask for the repaint, or the screen keeps the look it had.
#include "ToolDialogTestSupport.h"

#include "dialogs/GrooveDialog.h"
#include "dialogs/QuantizeDialog.h"
#include "dialogs/ScaleHighlightDialog.h"
#include "dialogs/SimplifyDialog.h"
#include "dialogs/ToolDialogFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
/** A dialog placed on a parent as the roll places it, drawn through a cached image: what the
    parent's paint shows is what a window would show after the dialog's own repaint requests. */
struct ShownDialog
{
    ShownDialog (std::unique_ptr<juce::Component> made, int baseWidth, int baseHeight, float s) : dialog (std::move (made))
    {
        parent.setSize (1400, 900);
        placeLikeTheRoll (parent, *dialog, baseWidth, baseHeight, s);
        dialog->setBufferedToImage (true);
        shown();
    }

    juce::Image shown() { return paintInto (parent); }

    /** A pointer move inside the dialog, in dialog pixels, as the mouse sends it. */
    void moveTo (juce::Point<float> p)
    {
        dialog->mouseEnter (mouseEventAt (*dialog, p, {}));
        dialog->mouseMove (mouseEventAt (*dialog, p, {}));
    }

    /** White pixels shown inside the dialog's rectangle r: the hovered close cross and the hovered
        secondary button's text are white, their idle looks slate grey. */
    int whitePixels (juce::Rectangle<float> r)
    {
        const auto image = shown();
        const auto area = (r + dialog->getPosition().toFloat()).getSmallestIntegerContainer().getIntersection (image.getBounds());
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 235 && c.getGreen() > 235 && c.getBlue() > 235)
                    ++count;
        return count;
    }

    juce::Component parent;
    std::unique_ptr<juce::Component> dialog;
};

struct HoverCase
{
    const char* name;
    int baseWidth, baseHeight;
    std::function<std::unique_ptr<juce::Component>()> make;
    /** The close box in dialog pixels after the first paint. */
    std::function<juce::Rectangle<float> (juce::Component&, float)> closeBox;
    /** Another control whose idle text or glyph is grey and turns white under the pointer (empty: none). */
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
            ShownDialog shown (c.make(), c.baseWidth, c.baseHeight, s);
            auto& dialog = *shown.dialog;
            const auto close = c.closeBox (dialog, s);
            ASSERT_FALSE (close.isEmpty());

            // In first away from the close box (lower left, on no control), then onto it, then off.
            const juce::Point<float> away (20.0f * s, (float) dialog.getHeight() * 0.6f);
            shown.moveTo (away);
            EXPECT_EQ (shown.whitePixels (close), 0) << "the cross is grey with the pointer elsewhere";
            shown.moveTo (close.getCentre());
            EXPECT_GT (shown.whitePixels (close), 4) << "the cross turns white under the pointer";
            shown.moveTo (away);
            EXPECT_EQ (shown.whitePixels (close), 0) << "the cross is grey again once the pointer left it";

            if (c.secondControl)
            {
                const auto other = c.secondControl (dialog, s);
                shown.moveTo (other.getCentre());
                EXPECT_GT (shown.whitePixels (other), 4) << "Cancel's text turns white under the pointer";
                dialog.mouseExit (mouseEventAt (dialog, { -5.0f, -5.0f }, {}));
                EXPECT_EQ (shown.whitePixels (other), 0) << "Cancel's text is grey again once the pointer left the dialog";
            }
        }
    }
}
