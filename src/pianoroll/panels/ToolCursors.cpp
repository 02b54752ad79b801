// The roll's custom mouse cursors: the Pencil drawn in the theme's note colour, rebuilt when that
// colour changes, and icon cursors made from SVG path data (the two zoom-direction cursors).
#include "pianoroll/panels/ToolCursors.h"

#include "pianoroll/core/PianoRollEditor.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "pianoroll/mouse/RollHoverHints.h"
#include "pianoroll/core/RollTickState.h"

namespace
{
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
    fillAndOutline (closedPath ({ { 2.4f, 21.6f }, { 3.41f, 14.51f }, { 9.49f, 20.59f } }), noteColour);
    fillAndOutline (closedPath ({ { 4.41f, 13.01f }, { 13.52f, 3.9f }, { 19.6f, 9.98f }, { 10.49f, 19.09f } }), juce::Colour (kLight));
    return image;
}

juce::MouseCursor makeSvgCursor (const juce::String& pathData)
{
    juce::Image image (juce::Image::ARGB, kCursorSide, kCursorSide, true);
    juce::Graphics g (image);
    const juce::Rectangle<float> box (1.0f, 1.0f, 22.0f, 22.0f);
    drawSvgPathIcon (g, pathData, box, juce::Colour (kHalo), kHaloStroke);
    drawSvgPathIcon (g, pathData, box, juce::Colour (kLight), kIconStroke);
    return juce::MouseCursor (image, kIconHot, kIconHot);
}

void PianoRollEditor::rebuildToolCursors()
{
    const auto noteColour = ThemeManager::instance().getNoteColour();
    pencilCursor = juce::MouseCursor (makePencilCursorImage (noteColour), kPencilHotX, kPencilHotY);
    tickState->toolCursorColour = noteColour.getARGB();

    // The zoom cursors never change: made once, with the roll.
    if (tickState->zoomCursors[0] == juce::MouseCursor() && tickState->zoomCursors[1] == juce::MouseCursor())
    {
        tickState->zoomCursors[0] = makeSvgCursor (ToolCursorPaths::horizontalZoom);
        tickState->zoomCursors[1] = makeSvgCursor (ToolCursorPaths::verticalZoom);
    }
}

void PianoRollEditor::showZoomAxisCursor (bool horizontalDominant)
{
    if (tickState->zoomCursorDeadline == 0)
        tickState->savedCursor = getMouseCursor();
    setMouseCursor (horizontalDominant ? tickState->zoomCursors[0] : tickState->zoomCursors[1]);
    hoverHints->hoverSuppressPoint = getMouseXYRelative();

    // A set deadline is never 0: the counter may wrap onto it.
    const auto now = tickClocks.counterMs ? tickClocks.counterMs() : juce::Time::getMillisecondCounter();
    tickState->zoomCursorDeadline = now + kZoomCursorMs;
    if (tickState->zoomCursorDeadline <= 1)
        tickState->zoomCursorDeadline = 1;

    if (! isTimerRunning())
        startTimer (kTimerPeriodMs);
}
