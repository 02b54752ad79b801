// The join settings dialog: the grid writes the roll's length at once, the random range keeps its
// order, and the dialog sizes itself by the scale.
#include "ToolDialogTestSupport.h"

#include "dialogs/JoinSettingsDialog.h"

#include <gtest/gtest.h>

namespace
{
juce::Point<float> cellCentre (JoinSettingsDialog& dialog, int top, int index)
{
    for (float y = static_cast<float> (top); y < static_cast<float> (top) + 80.0f; y += 2.0f)
        for (float x = 0.0f; x < static_cast<float> (dialog.getWidth()); x += 2.0f)
            if (dialog.lengthCellAt ({ x, y }, top) == index)
                return { x + 6.0f, y + 6.0f };
    ADD_FAILURE() << "no cell " << index;
    return {};
}
} // namespace

TEST (JoinSettingsDialog, theGridSetsTheRollsLengthAtOnceAndTheLineReadsIt)
{
    ScopedUiScale scale (100);
    double length = 0.5;
    JoinSettingsDialog dialog (&length);
    dialog.resized();
    EXPECT_EQ (dialog.getHeight(), 252);
    EXPECT_EQ (dialog.valueText(), "0.500 beats");

    pressAt (dialog, cellCentre (dialog, dialog.getGridY(), 6));
    EXPECT_EQ (length, 2.0);
    EXPECT_EQ (dialog.valueText(), "2.000 beats");
    pressAt (dialog, cellCentre (dialog, dialog.getGridY(), 0));
    EXPECT_EQ (dialog.valueText(), "Instant");
    paintInto (dialog, "join-settings");
    EXPECT_FALSE (dialog.getJoinButton().isEnabled()) << "nothing was selected at opening";
}

TEST (JoinSettingsDialog, theRandomRangeKeepsMinAtOrBelowMax)
{
    ScopedUiScale scale (100);
    double length = 0.5;
    JoinSettingsDialog dialog (&length);
    dialog.resized();
    pressAt (dialog, dialog.getOnBounds().getCentre().toFloat());
    EXPECT_TRUE (dialog.randomize);
    EXPECT_EQ (dialog.getHeight(), 248);
    EXPECT_EQ (dialog.valueText(), juce::String (juce::CharPointer_UTF8 ("Inst \xe2\x80\x93 1")));

    pressAt (dialog, cellCentre (dialog, dialog.getMinRowY(), 4));   // Min 1/2
    pressAt (dialog, cellCentre (dialog, dialog.getMaxRowY(), 2));   // Max 1/8 pulls Min down
    EXPECT_EQ (dialog.minIndex, 2);
    EXPECT_EQ (dialog.maxIndex, 2);
    pressAt (dialog, cellCentre (dialog, dialog.getMinRowY(), 6));   // Min 2 pushes Max up
    EXPECT_EQ (dialog.maxIndex, 6);
    EXPECT_EQ (dialog.minLength, 2.0);
    EXPECT_EQ (length, 0.5) << "the range is the dialog's own";
    paintInto (dialog, "join-settings-random");
}

TEST (JoinSettingsDialog, atOneAndAHalfTimesTheScaleItIsSixHundredThirtyWide)
{
    ScopedUiScale scale (150);
    double length = 0.5;
    JoinSettingsDialog dialog (&length);
    dialog.resized();
    EXPECT_EQ (dialog.getWidth(), 630);
    EXPECT_EQ (dialog.getHeight(), 378);
    EXPECT_EQ (JoinSettingsDialog::lengthLabel (8), "?");
}
