// The roll's cursor set: each tool's cursor and the gesture cursors, built by rebuildToolCursors
// and chosen by the hover, press and release code. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PianoRollEditor;

struct RollCursors
{
    explicit RollCursors (PianoRollEditor& owner) : roll (owner) {}

    PianoRollEditor& roll;

    // The cursor set: each tool's cursor and the gesture cursors (standard shapes until the tool
    // icons are drawn into cursor images).
    juce::MouseCursor pencilCursor { juce::MouseCursor::CrosshairCursor };
    juce::MouseCursor pointCursor { juce::MouseCursor::CrosshairCursor };
    juce::MouseCursor selectCursor { juce::MouseCursor::NormalCursor };
    juce::MouseCursor cutCursor { juce::MouseCursor::CrosshairCursor };
    juce::MouseCursor brushCursor { juce::MouseCursor::CrosshairCursor };
    juce::MouseCursor stampCursor { juce::MouseCursor::CopyingCursor };
    juce::MouseCursor performCursor { juce::MouseCursor::PointingHandCursor };
    juce::MouseCursor grabCursor { juce::MouseCursor::DraggingHandCursor };
    juce::MouseCursor trimCursor { juce::MouseCursor::LeftRightResizeCursor };
    juce::MouseCursor moveCursor { juce::MouseCursor::DraggingHandCursor };
    juce::MouseCursor eraseCursor { juce::MouseCursor::NormalCursor };
    juce::MouseCursor pointSelectCursor { juce::MouseCursor::CrosshairCursor };
};
