// The roll's custom mouse cursors: the Pencil drawn in the theme's note colour and icon cursors made
// from SVG path data.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A 24 x 24 cursor from SVG path data on a 24-unit grid: a light stroke over a dark halo, hot spot
    in the middle. */
juce::MouseCursor makeSvgCursor (const juce::String& pathData);

/** The Pencil's 24 x 24 image: its tip in the note colour, its body light, both outlined dark. */
juce::Image makePencilCursorImage (juce::Colour noteColour);

namespace ToolCursorPaths
{
/** Two vertical bars around a tall box: the time axis zooms. */
constexpr const char* horizontalZoom = "M2 3v18 M22 3v18 M8 3h8a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2Z";
/** Two horizontal bars around a wide box: the pitch axis zooms. */
constexpr const char* verticalZoom = "M3 2h18 M3 22h18 M5 6h14a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2Z";
} // namespace ToolCursorPaths
