// What the floating tool dialogs (unison, ramp, strum, chop) share: the scale, the frame painting,
// the painted two-option toggles and segmented groups, the time readout of a beat count, the drag
// by the header and the slider and label set-up. Each dialog stays a plain juce::Component and
// calls these. Message thread.
#pragma once

#include "editor/GlowButton.h"
#include "settings/ShortcutRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace ToolDialogFrame
{
/** The UI scale factor, 1..2. */
float scale();
/** n x s truncated to whole pixels. */
inline int px (double n, float s) noexcept { return static_cast<int> (n * static_cast<double> (s)); }

/** The colour with red, green and blue divided by the factor, alpha kept. */
juce::Colour darkenedBy (juce::Colour colour, float factor);
/** Each channel moved towards white: 255 - (255 - channel) / factor. */
juce::Colour lightenedBy (juce::Colour colour, float factor);
juce::Colour accent();

/** The upper-cased key of the action, empty without one. */
juce::String actionKey (ShortcutAction action);
/** "Quick Apply: K   Settings: Ctrl+K". */
juce::String generatorHint (ShortcutAction action);

/** A beat count as a time at a tempo: "63ms", "1.5s", "1.25s", "12.0s". */
juce::String formatBeatsAsTime (double bpm, double beats);

/** The next integer of the process-wide system random generator (a fresh seed). */
int nextSeed();

void paintBackground (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour top, juce::Colour bottom,
                      float corner);
void paintBorder (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, float lineWidth);
/** Six dots, three columns by two rows, from (x, y) spaced dx and dy. */
void paintGrip (juce::Graphics& g, float x, float y, float dx, float dy, float diameter);

/** How one half of a painted two-option toggle (or one cell of a chip row) looks. */
struct ToggleStyle
{
    float corner = 2.5f;
    float outlineWidth = 0.8f;
    float topStripHeight = 1.5f;
    float selectedTopAlpha = 0.18f;
    float bottomStripHeight = 0.0f;     // a black strip along the bottom of the selected half
    bool unselectedTopLine = false;     // the faint white line along an unselected half's top
    juce::Colour divider { juce::Colours::black.withAlpha (0.5f) };
    float dividerInset = 2.0f;
    float shadowOffset = 1.0f;          // the label's shadow, pixels below it
    juce::Colour labelShadow { juce::Colours::black.withAlpha (0.4f) };
    juce::Font selectedFont, unselectedFont;
};

/** Cells side by side: the outer corners of the first and last are rounded; the selected cell lit
    in the accent; a divider after every cell but the last. selected < 0 selects none. */
void paintCells (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& cells,
                 const juce::StringArray& labels, int selected, const ToggleStyle& style);
/** The soft shadow strip under a row of cells. */
void paintCellShadow (juce::Graphics& g, juce::Rectangle<float> row, float dx, float dy, float corner,
                      juce::Colour colour);

/** A horizontal slider without text box drawn by the dialog's look-and-feel. */
void configureSlider (juce::Slider& slider, juce::LookAndFeel& lookAndFeel);
/** A value label: font, colour, justification; editable on a single click when asked, with the
    text-editor colours matching it. */
void configureValueLabel (juce::Label& label, juce::Font font, juce::Colour text, bool editable,
                          juce::Colour editorBackground, juce::Colour editorOutline,
                          juce::Justification justification = juce::Justification::centredRight);
/** The green Apply and red Cancel buttons, shown in the dialog; a click calls the callback the
    owner installed at that moment. */
void addApplyCancelButtons (juce::Component& dialog, GlowButton& apply, GlowButton& cancel,
                            const std::function<void()>& onApply, const std::function<void()>& onCancel);
/** The leading decimal number of a text, 0 when it has none. */
double leadingNumber (const juce::String& text);

/** The header drag of a dialog: a press in the header zone starts it, drags move the dialog
    without a constrainer, release ends it. */
struct HeaderDrag
{
    /** True (and dragging starts) when the press lies above headerBottom. */
    bool press (juce::Component& dialog, const juce::MouseEvent& event, float headerBottom);
    void drag (juce::Component& dialog, const juce::MouseEvent& event);
    void release() noexcept { dragging = false; }

    juce::ComponentDragger dragger;
    bool dragging = false;
};
} // namespace ToolDialogFrame
