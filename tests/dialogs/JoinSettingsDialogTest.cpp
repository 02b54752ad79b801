// The join settings dialog: the grid writes the roll's length at once, the random range keeps its
// order, and the dialog sizes itself by the scale.
#include "ToolDialogTestSupport.h"

#include "dialogs/JoinSettingsDialog.h"
#include "dialogs/ToolDialogFrame.h"
#include "theme/ThemeManager.h"

#include <gtest/gtest.h>

namespace
{
/** Each channel within `tolerance` of the expected colour's. */
void expectColourNear (juce::Colour actual, juce::Colour expected, int tolerance, const char* what)
{
    // The channels are compared as plain numbers, so a difference in either direction counts the
    // same. Alpha is not compared.
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
}

// Finds a cell by asking the dialog's own hit test, so the tests need not repeat its layout. It
// scans 80 pixels down from the row's top in steps of 2 and returns the first hit moved 6 pixels
// right and down: a point inside the cell near its upper left corner, not its true middle.
juce::Point<float> cellCentre (JoinSettingsDialog& dialog, int top, int index)
{
    for (float y = static_cast<float> (top); y < static_cast<float> (top) + 80.0f; y += 2.0f)
        for (float x = 0.0f; x < static_cast<float> (dialog.getWidth()); x += 2.0f)
            if (dialog.lengthCellAt ({ x, y }, top) == index)
                return { x + 6.0f, y + 6.0f };
    // This failure doesn't stop the test: the caller goes on and presses at the origin, so later
    // failures may only follow from this one.
    ADD_FAILURE() << "no cell " << index;
    return {};
}
} // namespace

TEST (JoinSettingsDialog, theGridSetsTheRollsLengthAtOnceAndTheLineReadsIt)
{
    ScopedUiScale scale (100);
    // The dialog gets the address of this number and writes through it, so it is declared before
    // the dialog and outlives it.
    double length = 0.5;
    JoinSettingsDialog dialog (&length);
    dialog.resized();
    EXPECT_EQ (dialog.getHeight(), 252);
    EXPECT_EQ (dialog.valueText(), "0.500 beats");

    // Index 6 stands for 2 beats. The press alone must change the caller's number, with no Join
    // needed.
    pressAt (dialog, cellCentre (dialog, dialog.getGridY(), 6));
    EXPECT_EQ (length, 2.0);
    EXPECT_EQ (dialog.valueText(), "2.000 beats");
    pressAt (dialog, cellCentre (dialog, dialog.getGridY(), 0));
    EXPECT_EQ (dialog.valueText(), "Instant");
    paintInto (dialog, "join-settings");
    EXPECT_FALSE (dialog.getJoinButton().isEnabled()) << "nothing was selected at opening";
}

// Whichever end was pressed last wins, and the other is moved onto it when the two would cross.
// From 0 and 5, Min goes to 4; Max at 2 then drags Min down to 2, and Min at 6 lifts Max to 6.
TEST (JoinSettingsDialog, theRandomRangeKeepsMinAtOrBelowMax)
{
    ScopedUiScale scale (100);
    double length = 0.5;
    JoinSettingsDialog dialog (&length);
    dialog.resized();
    pressAt (dialog, dialog.getOnBounds().getCentre());
    EXPECT_TRUE (dialog.randomize);
    EXPECT_EQ (dialog.getHeight(), 248);
    // The range opens at indices 0 and 5. The escaped bytes are UTF-8, which JUCE must be told,
    // since it takes a plain char string for ASCII.
    EXPECT_EQ (dialog.valueText(), juce::String (juce::CharPointer_UTF8 ("Inst \xe2\x80\x93 1")));

    pressAt (dialog, cellCentre (dialog, dialog.getMinRowY(), 4));   // Min 1/2
    pressAt (dialog, cellCentre (dialog, dialog.getMaxRowY(), 2));   // Max 1/8 pulls Min down
    EXPECT_EQ (dialog.minIndex, 2);
    EXPECT_EQ (dialog.maxIndex, 2);
    pressAt (dialog, cellCentre (dialog, dialog.getMinRowY(), 6));   // Min 2 pushes Max up
    EXPECT_EQ (dialog.maxIndex, 6);
    EXPECT_EQ (dialog.minLength, 2.0);
    // Random mode leaves the caller's number alone, so it still holds the 0.5 it started with.
    EXPECT_EQ (length, 0.5) << "the range is the dialog's own";
    paintInto (dialog, "join-settings-random");
}

TEST (JoinSettingsDialog, atOneAndAHalfTimesTheScaleItIsSixHundredThirtyWide)
{
    ScopedUiScale scale (150);
    double length = 0.5;
    JoinSettingsDialog dialog (&length);
    dialog.resized();
    // 420 x 1.5 is 630, and the plain height of 252 x 1.5 is 378.
    EXPECT_EQ (dialog.getWidth(), 630);
    EXPECT_EQ (dialog.getHeight(), 378);
    // The cells run from 0 to 7, so 8 is the first index past the end and gets a placeholder
    // label.
    EXPECT_EQ (joinLengthLabel (8), "?");

    // The Randomize segments keep their fractions: 55 x 1.5 is 82.5 wide.
    EXPECT_FLOAT_EQ (dialog.getOnBounds().getX(), 195.0f);
    EXPECT_FLOAT_EQ (dialog.getSeedBounds().getX(), 345.0f);
    EXPECT_FLOAT_EQ (dialog.getSeedBounds().getWidth(), 82.5f);
    // Each band above the row is cut to whole pixels by itself before adding: 69 + 42 + 108 is
    // 219, and the segment starts 1.5 below that, at 220.5. Rounding the sum instead could differ
    // at other scales.
    EXPECT_FLOAT_EQ (dialog.getOnBounds().getY(), static_cast<float> (static_cast<int> (46 * 1.5) + static_cast<int> (28 * 1.5)
                                                                     + static_cast<int> (72 * 1.5)) + 1.5f);
}

TEST (JoinSettingsDialog, theLitRandomizeSegmentIsAGradientOfTheSecondAccent)
{
    ScopedUiScale scale (100);
    double length = 0.5;
    JoinSettingsDialog dialog (&length);
    dialog.resized();
    pressAt (dialog, dialog.getOnBounds().getCentre());
    const auto accent2 = ThemeManager::instance().getAccent2Colour();
    // If the theme's two accents were equal, the colour check below could not tell which one was
    // painted, so the test stops here.
    ASSERT_NE (accent2, ThemeManager::instance().getAccentColour());

    // Left of the label, halfway down: halfway between the second accent darkened by 1.1 and by 1.4.
    const auto image = paintInto (dialog, "join-settings-randomize-on");
    // Five pixels in from the left edge keeps the sample off the label's glyphs. The tolerance of
    // 10 per channel allows for the exact gradient position of that pixel.
    const auto on = dialog.getOnBounds();
    const auto middle = ToolDialogFrame::darkenedBy (accent2, 1.1f).interpolatedWith (ToolDialogFrame::darkenedBy (accent2, 1.4f), 0.5f);
    expectColourNear (image.getPixelAt ((int) on.getX() + 5, (int) on.getCentreY()), middle, 10, "On segment");
}

TEST (JoinSettingsDialog, theRangeRowsMarkTheirEndInTheSecondAccentAndDimWhatLiesBeyondTheOtherEnd)
{
    ScopedUiScale scale (100);
    double length = 0.5;
    JoinSettingsDialog dialog (&length);
    dialog.resized();
    pressAt (dialog, dialog.getOnBounds().getCentre());   // Inst to 1: indices 0 and 5
    const auto accent2 = ThemeManager::instance().getAccent2Colour();

    const auto toggle = dialog.randomizeRow();
    EXPECT_EQ (toggle.labels.joinIntoString (","), "On,Off,Seed");
    EXPECT_EQ (toggle.labelHeights, (std::vector<float> { 15.0f, 15.0f, 13.0f }));
    // Segment 0 is On, lit by the press above.
    EXPECT_EQ (toggle.selected, 0);
    EXPECT_EQ (toggle.lit, accent2);

    pressAt (dialog, cellCentre (dialog, dialog.getMinRowY(), 2));   // Min 1/8
    const float d = 0.3f;
    struct Case { int top, minMark, maxMark, marked; std::vector<float> opacities; };
    // With Min at 2 and Max at 5, the Min row dims cells 6 and 7, which lie above Max, and the Max
    // row dims 0 and 1, which lie below Min. A mark of -1 means the row doesn't show that end.
    const Case cases[] = { { dialog.getMinRowY(), 2, -1, 2, { 1, 1, 1, 1, 1, 1, d, d } },
                           { dialog.getMaxRowY(), -1, 5, 5, { d, d, 1, 1, 1, 1, 1, 1 } } };
    for (const auto& c : cases)
    {
        const auto rows = dialog.lengthRows (c.top, c.minMark, c.maxMark);
        // All eight cells share one row; stopping here on any other count keeps rows[0] from being
        // read out of an empty list.
        ASSERT_EQ (rows.size(), 1u);
        EXPECT_EQ (rows[0].selected, c.marked);
        EXPECT_EQ (rows[0].lit, accent2);
        EXPECT_EQ (rows[0].opacities, c.opacities);
        EXPECT_EQ (rows[0].labelHeights, std::vector<float> (8, 13.0f));
    }
}
