// The Help overlay's reference table and its filter, and the overlays painted over the grid: the
// overlay's dimmed card, the camera path and the transform boxes.
#include "RollGestureSupport.h"

#include "pianoroll/core/ShortcutHelpTable.h"
#include "pianoroll/core/RollFollowCamera.h"

#include <gtest/gtest.h>

using namespace RollTestSupport;

TEST (ShortcutHelp, TheTableAndItsFilter)
{
    const auto rows = buildShortcutHelpRows();
    ASSERT_EQ (rows.size(), 86u);

    const auto duplicate = filterShortcutHelpRows (rows, 0, "ctrl+b");
    ASSERT_EQ (duplicate.size(), 1u);
    EXPECT_EQ (duplicate[0].description, "Duplicate at end");

    const auto dragging = filterShortcutHelpRows (rows, 2, "DRAG");
    EXPECT_EQ (dragging.size(), 16u);
    for (const auto& row : dragging)
    {
        EXPECT_EQ (row.category, 2);
        EXPECT_TRUE (row.key.containsIgnoreCase ("drag") || row.description.containsIgnoreCase ("drag")) << row.key;
    }

    EXPECT_TRUE (filterShortcutHelpRows (rows, 0, "no such gesture").empty());
    EXPECT_EQ (filterShortcutHelpRows (rows, 7, {}).size(), 4u);
    EXPECT_EQ (filterShortcutHelpRows (rows, 1, {})[0].key, "V/M") << "the tool keys show their alternates";
}

namespace
{
class RollOverlays : public Gestures
{
protected:
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, roll->getWidth(), roll->getHeight(), true);
        juce::Graphics g (image);
        roll->paint (g);
        return image;
    }
};
} // namespace

TEST_F (RollOverlays, TheHelpCardDimsTheRollAndTheCameraPathDrawsItsKeys)
{
    const auto plain = paint();
    roll->shortcutOverlayOpen = true;
    const auto dimmed = paint();
    const auto corner = plain.getPixelAt (3, roll->getHeight() - 3), dimCorner = dimmed.getPixelAt (3, roll->getHeight() - 3);
    EXPECT_LT (dimCorner.getBrightness(), corner.getBrightness() + 0.001f);
    EXPECT_LT (dimCorner.getBrightness(), 0.25f);
    roll->shortcutOverlayOpen = false;

    roll->tool = PianoRollTool::camera;
    roll->followCamera->cameraPath = { { 2.0, 0.0 }, { 6.0, 0.0 } };
    const auto withPath = paint();
    const auto grid = roll->getGridArea().toFloat();
    const auto key = withPath.getPixelAt ((int) roll->beatToX (2.0), (int) grid.getCentreY());
    EXPECT_GT (key.getRed(), 150) << "a violet key disc";
    EXPECT_GT (key.getBlue(), 150);
}
