// The drawing of the controls that the centred edit dialogs (groove, quantize) paint themselves
// instead of holding child widgets: frame, two-choice rows, buttons and knobs. Each dialog keeps
// the rectangles it drew and tests its presses against them. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace PaintedDialogControls
{
enum class ButtonKind { primary, secondary, disabled };

/** Rounded gradient background, border and top highlight line of the whole dialog. */
void paintFrame (juce::Graphics& g, juce::Rectangle<float> bounds);
/** The six grip dots centred on x = centreX near the top. */
void paintGrip (juce::Graphics& g, float centreX, float s);
/** The two lines of a divider across the dialog at y, inset 14 x s on both sides. */
void paintDivider (juce::Graphics& g, float y, float width, float s);
/** A row of equal choices; `selected` lit in the darkened accent, `hovered` (-1 none) lighter,
    `ringed` (-1 none) outlined in the accent. */
void paintChoices (juce::Graphics& g, juce::Rectangle<float> row, const juce::StringArray& labels, int selected,
                   int hovered, float s, int ringed = -1);
/** The hit rectangle of choice `index` of a row of `count` equal choices. */
juce::Rectangle<float> choiceBounds (juce::Rectangle<float> row, int count, int index);
void paintButton (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& text, ButtonKind kind,
                  bool hovered, float s);
/** A knob at fraction f (0..1) around its zero point z; the arc runs from z to f. */
void paintKnob (juce::Graphics& g, juce::Rectangle<float> bounds, float f, float z, float s);
/** The UI font (regular or semibold) exactly height x s pixels high, whatever the UI scale. */
juce::Font uiFont (float height, float s, bool semiBold = false);
/** The close cross, drawn as two strokes in the middle of the bounds. */
void paintCloseGlyph (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour, float s);
/** "+12%", "-40%", "0%": the value x 100 rounded, signed when asked. */
juce::String percentText (double value, bool signedText);
} // namespace PaintedDialogControls
