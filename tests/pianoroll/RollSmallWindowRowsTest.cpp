// The roll in the editor's smallest windows: every action of the action column stays reachable
// (as a button or in its chevron's menu) and its rows are hit where they are painted, even after a
// paint of a small part only; the toolbar row keeps its centred playback group wherever that fits
// and sends each press to the control painted there.
#include "RollTestSupport.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/paint/ActionToolbar.h"
#include "pianoroll/paint/RollPaintCommands.h"
#include "pianoroll/paint/RollPaintSteps.h"
#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/core/RollLayoutUpdates.h"
#include "theme/UiFonts.h"

#include <gtest/gtest.h>

using namespace RollTestSupport;

namespace
{
struct RollSmallWindow : ::testing::Test, RollFixture<>
{
    void setScale (int percent)
    {
        pinned.settings.uiScale = percent;
        RollLayoutUpdates { *roll }.updateHeaderLayout();
    }

    void moveTo (juce::Point<float> at)
    {
        const auto now = juce::Time::getCurrentTime();
        roll->mouseMove ({ juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, roll.get(), roll.get(),
                           now, at, now, 0, false });
    }

    /** A paint of a few pixels in the top-left corner only, as a small repaint would be. */
    void paintCorner()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        g.reduceClipRegion (0, 0, 8, 8);
        roll->paint (g);
    }
};
} // namespace

TEST_F (RollSmallWindow, EveryActionStaysReachableAndEachShownRowIsHitWhereItIsPaintedAfterAPartialPaint)
{
    const int note = addSketchNote (60, 0.0, 1.0, {}, false);
    roll->syncNotesFromModel();
    roll->noteSelection.selectedNoteIds.insert (note);

    struct Case { int percent, height; };
    for (const auto& c : { Case { 100, 250 }, Case { 100, 330 }, Case { 100, 370 }, Case { 100, 440 }, Case { 100, 700 },
                           Case { 200, 500 }, Case { 200, 660 }, Case { 200, 900 }, Case { 200, 1400 } })
    {
        SCOPED_TRACE (juce::String (c.percent) + " % at " + juce::String (c.height) + " px");
        setScale (c.percent);
        // First a frame at another size, then the size under test painted only in a corner.
        roll->setSize (roll->getWidth(), c.height + 200);
        paintFrame();
        roll->setSize (roll->getWidth(), c.height);
        paintCorner();

        const auto& toolbar = *roll->toolbarState;
        const int folded = toolbar.actionToolbarFoldedFrom;
        if (c.height <= 370)
        {
            EXPECT_GE (folded, 0) << "a grid this short folds the column";
        }
        for (int i = 0; i < kNumActionButtons; ++i)
        {
            const auto r = toolbar.actionButtonBounds[(size_t) i];
            EXPECT_TRUE (! r.isEmpty() || (folded >= 0 && i >= folded)) << "action " << i << " is neither shown nor in the menu";
            if (r.isEmpty())
                continue;
            moveTo (r.getCentre());
            EXPECT_EQ (toolbar.hoveredActionButton, i);
            EXPECT_EQ (roll->hoverHints->hoverHint, juce::String (actionButtonHints[(size_t) i]));
        }
        EXPECT_TRUE (! toolbar.flipButtonBounds.isEmpty() || folded >= 0) << "the flip is neither shown nor in the menu";

        // Nothing of the column overlaps another of its controls, nor the roll's lower strip.
        std::vector<juce::Rectangle<float>> shown { toolbar.actionToolbarToggleBounds };
        for (const auto& r : toolbar.actionButtonBounds)
            if (! r.isEmpty())
                shown.push_back (r);
        if (! toolbar.flipButtonBounds.isEmpty())
            shown.push_back (toolbar.flipButtonBounds);
        for (size_t i = 0; i < shown.size(); ++i)
        {
            EXPECT_LE (shown[i].getBottom(), static_cast<float> (c.height) - roll->expressionPanel.expressionStripHeight - 60.0f * c.percent / 100.0f)
                << shown[i].toString() << " reaches the corner buttons";
            for (size_t j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE (shown[i].intersects (shown[j])) << shown[i].toString() << " / " << shown[j].toString();
        }
        if (folded >= 0)
        {
            // The folded chevron names what it holds in the hint.
            moveTo (toolbar.actionToolbarToggleBounds.getCentre());
            EXPECT_TRUE (roll->hoverHints->hoverHint.startsWith ("More actions  |  ")) << roll->hoverHints->hoverHint;
        }
        moveTo ({ 1.0f, 1.0f });
    }
}

TEST_F (RollSmallWindow, ThePlaybackGroupSitsWhereTheRowPutsItWhereverItFitsAndPressesReachWhatIsPainted)
{
    roll->playbackState.playbackMode = 0;
    struct Case { int percent, width; };
    for (const auto& c : { Case { 100, 588 }, Case { 100, 608 }, Case { 100, 700 }, Case { 100, 1388 },
                           Case { 200, 588 }, Case { 200, 608 }, Case { 200, 700 }, Case { 200, 1388 } })
    {
        SCOPED_TRACE (juce::String (c.percent) + " % at " + juce::String (c.width) + " px");
        setScale (c.percent);
        roll->setSize (c.width, 700);
        paintFrame();
        const float s = static_cast<float> (c.percent) / 100.0f;
        const float W = static_cast<float> (c.width);
        const auto& strip = roll->toolbarState->playbackStripBounds;

        // The row's own layout: "Playback:" and AUTO / TRIGGER / OFF centred, shifted left by 31 x s.
        const float labelW = makeUiFontSemiBold (15.0f).getStringWidthFloat ("Playback:") + 8.0f;
        const float x0 = (W - (196.0f * s + labelW)) / 2.0f - 31.0f * s;
        const float groupRight = x0 + labelW + (154.0f + 10.0f + 22.0f) * s;
        const float firstToolButton = W - 6.0f - 36.0f * s * 7.0f - 30.0f;   // six 5 px gaps
        const bool fits = x0 >= strip.grooveButton.getRight() && groupRight <= firstToolButton;
        if (c.width == 1388 && c.percent == 100)
        {
            EXPECT_TRUE (fits) << "the widest case at 100 % has room for the row as laid out";
        }
        if (fits)
        {
            EXPECT_NEAR (strip.autoButton.getX(), x0 + labelW, 0.01f);
            EXPECT_NEAR (strip.autoButton.getWidth(), 50.0f * s, 0.01f);
            EXPECT_NEAR (RollPaintSteps { *roll }.getToolButtonBounds (0).getX(), firstToolButton, 0.01f);
        }

        // Presses: each tool button where it is painted (on top), then each segment where no tool
        // button lies over it.
        for (int i = 0; i < 7; ++i)
        {
            roll->tool = static_cast<PianoRollTool> ((i + 1) % 7);
            pressRollAt (*roll, RollPaintSteps { *roll }.getToolButtonBounds (i).getCentre());
            EXPECT_EQ (static_cast<int> (roll->tool), i) << "tool " << i;
        }
        const auto underATool = [&] (juce::Point<float> p)
        {
            for (int i = 0; i < 7; ++i)
                if (RollPaintSteps { *roll }.getToolButtonBounds (i).contains (p))
                    return true;
            return false;
        };
        struct Segment { juce::Rectangle<float> r; int mode; };
        for (const auto& seg : { Segment { strip.triggerButton, 1 }, Segment { strip.autoButton, 0 } })
        {
            ASSERT_FALSE (seg.r.isEmpty());
            if (underATool (seg.r.getCentre()))
                continue;
            pressRollAt (*roll, seg.r.getCentre());
            EXPECT_EQ (roll->playbackState.playbackMode, seg.mode) << seg.r.toString();
        }
    }
}
