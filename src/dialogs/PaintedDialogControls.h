// The drawing of the controls that the centred edit dialogs (groove, quantize, join) paint
// themselves instead of holding child widgets: frame, segmented rows, buttons and knobs. Each dialog keeps
// the rectangles it drew and tests its presses against them. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace PaintedDialogControls
{
/** primary: flat accent; primaryShaded: an accent gradient, darker towards the bottom. */
enum class ButtonKind { primary, primaryShaded, secondary, disabled };

/** Rounded gradient background, border and top highlight line of the whole dialog. */
void paintFrame (juce::Graphics& g, juce::Rectangle<float> bounds);
/** The six grip dots centred on x = centreX near the top. */
void paintGrip (juce::Graphics& g, float centreX, float s);
/** The two lines of a divider across the dialog at y, inset 14 x s on both sides. */
void paintDivider (juce::Graphics& g, float y, float width, float s);
/** One segmented control: adjoining segments whose outer corners are rounded, the selected one lit
    in a gradient of `lit`, the others dark, a black divider between two segments, every label over
    a dark copy one pixel lower. */
struct SegmentRow
{
    std::vector<juce::Rectangle<float>> cells;
    juce::StringArray labels;
    int selected = -1;                  // -1: none lit
    int hovered = -1;                   // an unlit segment under the mouse, drawn a little lighter
    int ringed = -1;                    // an unlit segment outlined and labelled in the accent
    juce::Colour lit;                   // darkened by 1.1 at the top and by 1.4 at the bottom
    juce::Colour idleTop { 0xE0080C14 }, idleBottom { 0xF0040810 };
    std::vector<float> labelHeights;    // per segment; 12.5 when not given
    std::vector<float> opacities;       // per segment, fills and labels alike; 1 when not given
};
void paintSegmentRow (juce::Graphics& g, const SegmentRow& row, float s);
/** The hit rectangle of choice `index` of a row of `count` equal choices. */
juce::Rectangle<float> choiceBounds (juce::Rectangle<float> row, int count, int index);
void paintButton (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text, ButtonKind kind,
                  bool hovered, float s);
/** A knob at fraction f (0..1) around its zero point z; the arc runs from z to f and a dot marks f. */
void paintKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float f, float z, float s);
/** A strength knob at f (0..1): a glow that grows with f, the track, and an accent arc from the
    start of the track to f; no pointer. */
void paintStrengthKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float f, float s);
/** The UI font (regular or semibold) exactly height x s pixels high, whatever the UI scale. */
juce::Font uiFont (float height, float s, bool semiBold = false);
/** The close cross, drawn as two strokes in the middle of the bounds. */
void paintCloseGlyph (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour, float s);
/** "+12%", "-40%", "0%": the value x 100 rounded, signed when asked. */
juce::String percentText (double value, bool signedText);

/** Where the pointer is over a painted dialog, and which of its hover-lit controls lies under it. A
    window redraws only what is asked: a move onto or off a control asks for the repaint, a move
    within one does not. */
struct PointerHover
{
    juce::Point<float> point { -1.0f, -1.0f };
    int control = -1;   // index into the areas of the last move, -1 none

    /** Keeps p and repaints the dialog when the first of the areas holding p is another one. */
    void moveTo (juce::Component& dialog, juce::Point<float> p, const std::vector<juce::Rectangle<float>>& areas);
    /** The pointer left the dialog: nothing is lit. */
    void leave (juce::Component& dialog) { moveTo (dialog, { -1.0f, -1.0f }, {}); }
    bool isOver (juce::Rectangle<float> area) const { return area.contains (point); }
};
} // namespace PaintedDialogControls
