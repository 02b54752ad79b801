// The roll's custom mouse cursors: the Pencil drawn in the theme's note colour, rebuilt when that
// colour changes, and icon cursors made from SVG path data (the two zoom-direction cursors).
#include "pianoroll/panels/ToolCursors.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollTickState.h"
#include "pianoroll/panels/RollCursors.h"
#include "pianoroll/panels/RollPanelCommands.h"

namespace
{
// Draws the roll's cursors into 24 x 24 transparent images and swaps the zoom ones in.
// rebuildToolCursors fills the cursors held in the roll's shared state, so it must run before
// showZoomAxisCursor has anything to show. showZoomAxisCursor saves the cursor in use, sets a zoom
// cursor, stores a deadline in the tick state and makes sure the roll's timer runs.
constexpr int kCursorSide = 24;
constexpr juce::uint32 kHalo = 0xff04140a, kLight = 0xffe2e8f0;
constexpr float kOutline = 0.9f, kHaloStroke = 3.6f, kIconStroke = 1.8f;
constexpr int kPencilHotX = 2, kPencilHotY = 22, kIconHot = 12;
constexpr juce::uint32 kZoomCursorMs = 450;   // a zoom cursor outlasts the last zoom step by this much

juce::Path closedPath (std::initializer_list<juce::Point<float>> corners)
{
    juce::Path p;
    bool first = true;
    for (const auto c : corners)
    {
        first ? p.startNewSubPath (c) : p.lineTo (c);
        first = false;
    }
    p.closeSubPath();
    return p;
}
} // namespace

juce::Image makePencilCursorImage (juce::Colour noteColour)
{
    juce::Image image (juce::Image::ARGB, kCursorSide, kCursorSide, true);
    juce::Graphics g (image);
    const auto fillAndOutline = [&g] (const juce::Path& p, juce::Colour fill)
    {
        g.setColour (fill);
        g.fillPath (p);
        g.setColour (juce::Colour (kHalo));
        g.strokePath (p, juce::PathStrokeType (kOutline));
    };
    // The tip's point at (2.4, 21.6) rounds to the hot spot (2, 22); move one and the other has to
    // follow, or clicks land beside the drawn point.
    fillAndOutline (closedPath ({ { 2.4f, 21.6f }, { 3.41f, 14.51f }, { 9.49f, 20.59f } }), noteColour);
    fillAndOutline (closedPath ({ { 4.41f, 13.01f }, { 13.52f, 3.9f }, { 19.6f, 9.98f }, { 10.49f, 19.09f } }), juce::Colour (kLight));
    return image;
}

juce::MouseCursor makeSvgCursor (const juce::String& pathData)
{
    juce::Image image (juce::Image::ARGB, kCursorSide, kCursorSide, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> box (1.0f, 1.0f, 22.0f, 22.0f);
    // The order matters: the dark 3.6 stroke goes down first, so the 1.8 light stroke over it
    // leaves 0.9 of halo on either side.
    drawSvgPathIcon (g, pathData, box, juce::Colour (kHalo), kHaloStroke);
    drawSvgPathIcon (g, pathData, box, juce::Colour (kLight), kIconStroke);
    return juce::MouseCursor (image, kIconHot, kIconHot);
}

void RollPanelCommands::rebuildToolCursors()
{
    const auto noteColour = ThemeManager::instance().getNoteColour();
    roll.cursors->pencilCursor = juce::MouseCursor (makePencilCursorImage (noteColour), kPencilHotX, kPencilHotY);
    // Records which colour the image above was built from, so the two must be set together.
    roll.tickState->toolCursorColour = noteColour.getARGB();

    // The zoom cursors never change: made once, with the roll.
    if (roll.tickState->flashCursorA == juce::MouseCursor() && roll.tickState->flashCursorB == juce::MouseCursor())
    {
        roll.tickState->flashCursorA = makeSvgCursor (ToolCursorPaths::horizontalZoom);
        roll.tickState->flashCursorB = makeSvgCursor (ToolCursorPaths::verticalZoom);
    }
}

void RollPanelCommands::showZoomAxisCursor (bool horizontalDominant)
{
    // Only the first step of a run saves the cursor. While a deadline is set the roll already
    // shows a zoom cursor, and saving that would lose the original.
    if (roll.tickState->cursorFlashDeadlineMs == 0)
        roll.tickState->flashSavedCursor = roll.getMouseCursor();
    roll.setMouseCursor (horizontalDominant ? roll.tickState->flashCursorA : roll.tickState->flashCursorB);
    roll.hoverHints->hoverSuppressPoint = roll.getMouseXYRelative();

    // A set deadline is never 0: the counter may wrap onto it.
    const auto now = roll.tickClocks.counterMs ? roll.tickClocks.counterMs() : juce::Time::getMillisecondCounter();
    // Each further step moves the deadline to 450 ms after itself. Code that checks it must read
    // the same clock, counterMs when that is set.
    roll.tickState->cursorFlashDeadlineMs = now + kZoomCursorMs;
    // In 32 bits, 4294966846 + 450 lands on 0, which the test at the top takes for no deadline; 1
    // is stored instead.
    if (roll.tickState->cursorFlashDeadlineMs <= 1)
        roll.tickState->cursorFlashDeadlineMs = 1;

    // Restarting a running timer would reset its countdown, so quick zoom steps could keep putting
    // off its next tick.
    if (! roll.isTimerRunning())
        roll.startTimer (roll.kTimerPeriodMs);
}
