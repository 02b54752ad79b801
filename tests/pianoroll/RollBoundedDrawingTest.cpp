// The roll's small drawings (the action toolbar's buttons and fly-outs, the corner buttons, the snap
// toolbar, the overview strip) reduce the clip to their own areas while they draw: every frame looks
// pixel for pixel as it does drawn under the whole frame's clip, in every state that moves, grows or
// adds to what they draw, at every display and UI scale and on a dark and a light theme; a repaint
// of parts that cut through them shows their new look there.
#include "RollTestSupport.h"

#include "pianoroll/paint/RollToolbarState.h"
#include "pianoroll/paint/ScopedDrawingArea.h"
#include "theme/ThemeManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace RollTestSupport;

namespace
{
struct RollState
{
    const char* what;
    std::function<void (ProbeRoll&, int note)> set;
};

void openFlyout (FlyoutAnimation& flyout)
{
    flyout.hovered = true;
    flyout.progress = flyout.animStartValue = flyout.animTarget = 1.0f;
    flyout.animStartTimeMs = -1.0e9;   // the slide long finished
}

const std::vector<RollState> kStates {
    { "nothing selected", [] (ProbeRoll&, int) {} },
    { "a note selected, a button hovered",
      [] (ProbeRoll& roll, int note)
      {
          roll.noteSelection.selectedNoteIds = { note };
          roll.noteSelection.primaryNoteId = note;
          roll.toolbarState->hoveredActionButton = 2;
          roll.toolbarState->actionToolbarHoverLevel = 1.0f;
      } },
    { "both fly-outs open, the chevron and shortcut lit",
      [] (ProbeRoll& roll, int note)
      {
          roll.noteSelection.selectedNoteIds = { note };
          openFlyout (roll.toolbarState->joinFlyout);
          openFlyout (roll.toolbarState->flipFlyout);
          roll.toolbarState->actionToolbarToggleHovered = true;
          roll.panelFlags.shortcutOverlayOpen = true;
      } },
    { "the column collapsed", [] (ProbeRoll& roll, int)
      {
          roll.toolbarState->actionToolbarCollapsed = true;
          roll.toolbarState->actionToolbarToggleHovered = true;
      } },
    { "the link panel open", [] (ProbeRoll& roll, int) { roll.panelFlags.linkPanelOpen = true; } },
    { "playing: the overview's grip turned, its play head shown",
      [] (ProbeRoll& roll, int)
      {
          roll.isPlaying.store (true);
          roll.playheadBeat.store (3.3);
      } },
    { "snapping off, the scale locked",
      [] (ProbeRoll& roll, int)
      {
          roll.gridState.timeSnap = false;
          roll.gridState.scaleHighlight = true;
          roll.gridState.scaleLock = true;
      } },
};

/** The second frame of a new roll in a state (the first places what the second reads). */
juce::Image frameOf (const RollState& state, int uiScale, float scale, bool bounded)
{
    ScopedDrawingArea::reduces = bounded;
    RollFixture<> fixture;
    fixture.pinned.settings.uiScale = uiScale;
    const int note = fixture.addSketchNote (60, 2.0, 2.5, { PitchPoint (0.0, 0.0), PitchPoint (0.5, 1.5), PitchPoint (1.0, -0.5) }, false);
    for (int i = 0; i < 40; ++i)
        fixture.addSketchNote (48 + i % 24, 0.5 * i, 3.0, {}, false);
    fixture.roll->syncNotesFromModel();
    state.set (*fixture.roll, note);
    fixture.paintScaled (scale);
    auto frame = fixture.paintScaled (scale);
    ScopedDrawingArea::reduces = true;
    return frame;
}
} // namespace

TEST (RollBoundedDrawing, FramesLookAsTheyDoDrawnUnderTheWholeFramesClip)
{
    const int savedTheme = ThemeManager::instance().getCurrentThemeIndex();
    const std::pair<int, float> scales[] = { { 100, 1.0f }, { 150, 1.25f }, { 200, 2.0f }, { 100, 2.0f } };

    for (const int theme : { 0, 1 })   // a dark and a light palette
    {
        ThemeManager::instance().setCurrentTheme (theme);
        for (const auto& [uiScale, scale] : scales)
            for (const auto& state : kStates)
                EXPECT_EQ (firstDifference (frameOf (state, uiScale, scale, true), frameOf (state, uiScale, scale, false)), "")
                    << state.what << ", theme " << theme << ", UI scale " << uiScale << " %, display scale " << scale;
    }

    ThemeManager::instance().setCurrentTheme (savedTheme);
}

TEST (RollBoundedDrawing, ARepaintOfPartsOfTheButtonsShowsTheirNewLookThere)
{
    // A frame with nothing selected, then a note selected and a button hovered, repainted only in
    // strips that cross the action column, its chevron and the corner buttons partly, and in
    // spots beside them: within those parts the frame is the frame a new roll paints afresh, to
    // the last level (a drawing the repaint only partly covers keeps the repaint's own clip, and
    // one outside it is skipped).
    constexpr float scale = 2.0f;
    RollFixture<> fixture;
    fixture.pinned.settings.uiScale = 200;
    const int note = fixture.addSketchNote (60, 2.0, 2.5, {}, false);
    fixture.roll->syncNotesFromModel();
    auto frame = fixture.paintScaled (scale);
    frame = fixture.paintScaled (scale);

    const auto select = [note] (ProbeRoll& roll)
    {
        roll.noteSelection.selectedNoteIds = { note };
        roll.noteSelection.primaryNoteId = note;
        roll.toolbarState->hoveredActionButton = 1;
        roll.toolbarState->actionToolbarHoverLevel = 1.0f;
        roll.toolbarState->actionToolbarToggleHovered = true;
        roll.panelFlags.linkPanelOpen = true;
        roll.panelFlags.shortcutOverlayOpen = true;
    };
    select (*fixture.roll);

    const int w = fixture.roll->getWidth(), h = fixture.roll->getHeight();
    juce::RectangleList<int> parts;
    parts.add ({ w - 60, 0, 30, h });          // through the column's and corner buttons' left halves
    parts.add ({ 0, h / 3, w, 7 });            // across the column's buttons
    parts.add ({ 0, h - 40, 40, 40 });         // the shortcut button's corner
    parts.add ({ w - 250, 200, 40, 40 });      // beside the column: nothing of it
    paintRollParts (*fixture.roll, frame, scale, parts);

    RollFixture<> freshFixture;
    freshFixture.pinned.settings.uiScale = 200;
    freshFixture.addSketchNote (60, 2.0, 2.5, {}, false);
    freshFixture.roll->syncNotesFromModel();
    select (*freshFixture.roll);
    freshFixture.paintScaled (scale);
    const auto fresh = freshFixture.paintScaled (scale);

    int differing = 0;
    for (const auto& r : parts)
    {
        const auto device = (r.toFloat() * scale).getSmallestIntegerContainer().getIntersection (frame.getBounds());
        for (int y = device.getY(); y < device.getBottom(); ++y)
            for (int x = device.getX(); x < device.getRight(); ++x)
                differing += frame.getPixelAt (x, y).getARGB() != fresh.getPixelAt (x, y).getARGB() ? 1 : 0;
    }
    EXPECT_EQ (differing, 0);
}
