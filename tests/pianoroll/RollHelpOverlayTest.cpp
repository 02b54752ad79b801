// The Help overlay's reference table and its filter, and the overlays painted over the grid: the
// overlay's dimmed card, the camera path and the transform boxes.
#include "RollGestureSupport.h"

#include "pianoroll/core/ShortcutHelpTable.h"
#include "settings/ShortcutRegistry.h"
#include "pianoroll/core/RollFollowCamera.h"

#include <gtest/gtest.h>
#include "pianoroll/core/RollCoordinateSteps.h"

using namespace RollTestSupport;

TEST (ShortcutHelp, TheTableAndItsFilter)
{
    const auto rows = buildShortcutHelpRows();
    ASSERT_EQ (rows.size(), 86u);

    const auto duplicate = filterShortcutHelpRows (rows, 0, "ctrl+b");
    ASSERT_EQ (duplicate.size(), 1u);
    EXPECT_EQ (duplicate[0].description, "Duplicate at end (FL-style)");
    EXPECT_EQ (duplicate[0].category, 3);
    EXPECT_EQ (filterShortcutHelpRows (rows, 0, "fl-style").size(), 1u);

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

TEST (ShortcutHelp, TheDrawingRowsNameTheGesturesThePencilHas)
{
    const auto keyOf = [] (const juce::String& description)
    {
        for (const auto& row : filterShortcutHelpRows (buildShortcutHelpRows(), 2, {}))
            if (row.description == description)
                return row.key;
        ADD_FAILURE() << "no Drawing row " << description;
        return juce::String();
    };

    // A plain drag after drawing moves the new note; only Shift during the drag sets its length.
    EXPECT_TRUE (keyOf ("Create note + set length").contains ("Shift")) << keyOf ("Create note + set length");
    EXPECT_TRUE (keyOf ("Create note + set length").contains ("Drag"));

    // Points are placed with the Add Pitch Points modifier (Alt unless rebound); Shift+Click selects.
    EXPECT_EQ (keyOf ("Place pitch points on note"), juce::String ("Alt+Click"));

    auto& registry = ShortcutRegistry::instance();
    registry.setModifier (ModifierBinding::kAddPitchPoints, ModifierChoice::shift);
    EXPECT_EQ (keyOf ("Place pitch points on note"), juce::String ("Shift+Click"));
    registry.setModifier (ModifierBinding::kAddPitchPoints, ModifierChoice::alt);

    // With the Select tool Shift adds what the click's box catches; a Shift-click on a selected note
    // moves the selection, so no click removes a note from it.
    const auto select = filterShortcutHelpRows (buildShortcutHelpRows(), 4, "shift+click");
    ASSERT_EQ (select.size(), 1u);
    EXPECT_EQ (select[0].description, juce::String ("Add to selection"));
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
    roll->panelFlags.shortcutOverlayOpen = true;
    const auto dimmed = paint();
    const auto corner = plain.getPixelAt (3, roll->getHeight() - 3), dimCorner = dimmed.getPixelAt (3, roll->getHeight() - 3);
    EXPECT_LT (dimCorner.getBrightness(), corner.getBrightness() + 0.001f);
    EXPECT_LT (dimCorner.getBrightness(), 0.25f);
    roll->panelFlags.shortcutOverlayOpen = false;

    roll->tool = PianoRollTool::camera;
    roll->followCamera->cameraPath = { { 2.0, 0.0 }, { 6.0, 0.0 } };
    const auto withPath = paint();
    const auto grid = RollCoordinateSteps { *roll }.getGridArea().toFloat();
    const auto key = withPath.getPixelAt ((int) roll->beatToX (2.0), (int) grid.getCentreY());
    EXPECT_GT (key.getRed(), 150) << "a violet key disc";
    EXPECT_GT (key.getBlue(), 150);
}
