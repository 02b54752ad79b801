// The shared frame of the floating tool dialogs: scale, painting helpers, readouts, header drag.
#include "dialogs/ToolDialogFrame.h"

#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

#include <cmath>

namespace ToolDialogFrame
{
// Supplies the stateless building blocks of the tool dialogs: scaled measures, theme colours, text
// readouts, painting and control set-up. The painting helpers draw straight into the Graphics
// passed in and leave its colour, fill or font changed, so callers set their own before drawing
// on. What outlasts a call lies with the caller: the HeaderDrag state between press and release,
// the look-and-feel a slider points to, and the callbacks the buttons refer to.
float scale()
{
    // A factor of 0.75 gives 1 and one of 2.5 gives 2, so layouts need to work only within that
    // range.
    return juce::jlimit (1.0f, 2.0f, currentUiScaleFactor());
}

// The factor must be above 0. Results are truncated, so 200 at 1.4 becomes 142; a factor below 1
// brightens instead, and the clamp then stops at 255 before the cast to a byte could wrap.
juce::Colour darkenedBy (juce::Colour colour, float factor)
{
    auto channel = [factor] (juce::uint8 c) { return static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, c / factor)); };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()),
                         colour.getAlpha());
}

// Divides the distance to white: channel 55 at factor 2 is 255 - 200 / 2 = 155. A factor below 1
// moves away from white and is clamped at 0.
juce::Colour lightenedBy (juce::Colour colour, float factor)
{
    auto channel = [factor] (juce::uint8 c)
    { return static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, 255.0f - (255.0f - c) / factor)); };
    return juce::Colour (channel (colour.getRed()), channel (colour.getGreen()), channel (colour.getBlue()),
                         colour.getAlpha());
}

// Looked up at each call, so painting picks up the current theme colour, whereas a colour handed
// to a component once stays as it was.
juce::Colour accent()
{
    return ThemeManager::instance().getAccentColour();
}

juce::String actionKey (ShortcutAction action)
{
    return ShortcutRegistry::instance().getKeyLabel (action).toUpperCase();
}

juce::String generatorHint (ShortcutAction action)
{
    const auto key = actionKey (action);
    return "Quick Apply: " + key + "   Settings: Ctrl+" + key;
}

juce::String formatBeatsAsTime (double bpm, double beats)
{
    // A beat lasts 60 / bpm seconds. The lower bound on bpm prevents a division by zero when no
    // tempo is known.
    const double ms = 60.0 / juce::jmax (bpm, 1.0e-9) * beats * 1000.0;
    // The limit is 999.5 and not 1000 because of the rounding: 999.4 reads "999ms", while 999.6
    // would round to "1000ms" and goes on to become "1.0s".
    if (ms < 999.5)
        return juce::String (static_cast<int> (std::round (ms))) + "ms";

    const double sec = ms / 1000.0;
    if (sec >= 10.0)
        return juce::String (sec, 1) + "s";

    auto text = juce::String (sec, 2);
    // Trailing zeros go, but one digit always stays after the point ("1.0s", "1.5s", "1.25s").
    while (text.length() > 3 && text.endsWithChar ('0') && text[text.length() - 2] != '.')
        text = text.dropLastCharacters (1);
    return text + "s";
}

int nextSeed()
{
    // Covers the whole int range, so zero and negative seeds occur too.
    return juce::Random::getSystemRandom().nextInt();
}

void paintBackground (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour top, juce::Colour bottom,
                      float corner)
{
    g.setGradientFill (juce::ColourGradient::vertical (top, bounds.getY(), bottom, bounds.getBottom()));
    g.fillRoundedRectangle (bounds, corner);
}

void paintBorder (juce::Graphics& g, juce::Rectangle<float> bounds, float corner, float lineWidth)
{
    g.setColour (juce::Colour (0xff334155));
    // A stroke is centred on its path, so the rectangle shrinks by half the line width to keep the
    // outer edge inside the bounds.
    g.drawRoundedRectangle (bounds.reduced (lineWidth * 0.5f), corner, lineWidth);
}

void paintGrip (juce::Graphics& g, float x, float y, float dx, float dy, float diameter)
{
    g.setColour (juce::Colour (0x40ffffff));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            g.fillEllipse (x + dx * static_cast<float> (i), y + dy * static_cast<float> (j), diameter, diameter);
}

// Call it before painting the cells, since it fills the whole shifted row and would otherwise
// cover them.
void paintCellShadow (juce::Graphics& g, juce::Rectangle<float> row, float dx, float dy, float corner,
                      juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (row.translated (dx, dy), corner);
}

// Paints each cell in layers: body, top and bottom strips, outline, divider, label shadow, label.
// Later layers cover earlier ones, so the order matters. A selected index outside the cells lights
// none.
void paintCells (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& cells,
                 const juce::StringArray& labels, int selected, const ToggleStyle& style)
{
    const auto lit = accent();
    const int count = static_cast<int> (cells.size());
    for (int i = 0; i < count; ++i)
    {
        const auto r = cells[static_cast<size_t> (i)];
        if (r.isEmpty())
            continue;
        const bool first = i == 0, last = i == count - 1, on = i == selected;
        juce::Path body;
        // The flags are top left, top right, bottom left, bottom right. The first cell rounds its
        // left side, the last its right side, and a lone cell all four corners.
        body.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), style.corner, style.corner,
                                  first, last, first, last);
        if (on)
            g.setGradientFill (juce::ColourGradient::vertical (darkenedBy (lit, 1.1f), r.getY(),
                                                               darkenedBy (lit, 1.4f), r.getBottom()));
        else
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xe0080c14), r.getY(),
                                                               juce::Colour (0xf0040810), r.getBottom()));
        g.fillPath (body);

        // The strips start and end past a rounded corner, as a plain rectangle would stick out of
        // it.
        const float inL = first ? style.corner : 0.0f, inR = last ? style.corner : 0.0f;
        if (on)
        {
            g.setColour (juce::Colours::white.withAlpha (style.selectedTopAlpha));
            g.fillRect (r.getX() + inL, r.getY(), r.getWidth() - inL - inR, style.topStripHeight);
            if (style.bottomStripHeight > 0.0f)
            {
                g.setColour (juce::Colours::black.withAlpha (0.35f));
                g.fillRect (r.getX() + inL, r.getBottom() - style.bottomStripHeight, r.getWidth() - inL - inR,
                            style.bottomStripHeight);
            }
            // Darker than both ends of the lit gradient (1.1 and 1.4), so the outline stays
            // visible against the body.
            g.setColour (darkenedBy (lit, 1.5f));
        }
        else
        {
            if (style.unselectedTopLine)
            {
                g.setColour (juce::Colour (0x15ffffff));
                g.fillRect (r.getX() + inL, r.getY(), r.getWidth() - inL - inR, 1.0f);
            }
            g.setColour (juce::Colour (0xff475569));
        }
        g.strokePath (body, juce::PathStrokeType (style.outlineWidth));

        if (! last)
        {
            g.setColour (style.divider);
            g.fillRect (r.getRight() - 1.0f, r.getY() + style.dividerInset, 1.0f,
                        r.getHeight() - 2.0f * style.dividerInset);
        }

        // StringArray returns an empty string for an index out of range, so too few labels leave
        // cells blank.
        const auto text = labels[i];
        g.setFont (on ? style.selectedFont : style.unselectedFont);
        g.setColour (style.labelShadow);
        g.drawText (text, r.translated (0.0f, style.shadowOffset), juce::Justification::centred, false);
        g.setColour (on ? juce::Colours::white : juce::Colour (0xff94a3b8));
        g.drawText (text, r, juce::Justification::centred, false);
    }
}

void configureSlider (juce::Slider& slider, juce::LookAndFeel& lookAndFeel)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Only the pointer is stored. The look-and-feel must outlive the slider or be detached with
    // setLookAndFeel (nullptr), as StrumDialog's destructor does.
    slider.setLookAndFeel (&lookAndFeel);
}

void configureValueLabel (juce::Label& label, juce::Font font, juce::Colour text, bool editable,
                          juce::Colour editorBackground, juce::Colour editorOutline,
                          juce::Justification justification)
{
    label.setFont (font);
    label.setColour (juce::Label::textColourId, text);
    label.setJustificationType (justification);
    // The last argument is false so that losing the focus keeps the typed text instead of
    // discarding it.
    label.setEditable (editable, editable, false);
    label.setColour (juce::Label::textWhenEditingColourId, text);
    label.setColour (juce::Label::backgroundWhenEditingColourId, editorBackground);
    label.setColour (juce::Label::outlineWhenEditingColourId, editorOutline);
    label.setColour (juce::TextEditor::backgroundColourId, editorBackground);
    label.setColour (juce::TextEditor::textColourId, text);
    // Selected text keeps the label's own colour while it is being edited.
    label.setColour (juce::TextEditor::highlightedTextColourId, text);
}

// Parsing stops at the first character that is not part of a number, so "1.5s" gives 1.5 and
// "63ms" gives 63. The unit is lost, and the caller has to interpret it.
double leadingNumber (const juce::String& text)
{
    return text.trimStart().getDoubleValue();
}

// A press exactly at headerBottom no longer counts as header. On true the caller should stop
// handling the event, as it now belongs to the drag.
bool HeaderDrag::press (juce::Component& dialog, const juce::MouseEvent& event, float headerBottom)
{
    if (event.position.y >= headerBottom)
        return false;
    dragger.startDraggingComponent (&dialog, event);
    dragging = true;
    return true;
}

void HeaderDrag::drag (juce::Component& dialog, const juce::MouseEvent& event)
{
    // Without a press in the header the dragger has no starting point for this gesture, so a drag
    // begun on a control must not move the dialog.
    if (dragging)
        dragger.dragComponent (&dialog, event, nullptr);
}
void addApplyCancelButtons (juce::Component& dialog, GlowButton& apply, GlowButton& cancel,
                            const std::function<void()>& onApply, const std::function<void()>& onCancel)
{
    apply.setText ("Apply");
    apply.setGlowColour (juce::Colour (0xff22c55e));
    // Captures the caller's std::function by reference, not a copy: it may be empty now and
    // assigned later, but it must live as long as the button can be clicked.
    apply.onClick = [&onApply] { if (onApply) onApply(); };
    cancel.setText ("Cancel");
    cancel.setGlowColour (juce::Colour (0xffef4444));
    cancel.onClick = [&onCancel] { if (onCancel) onCancel(); };
    dialog.addAndMakeVisible (apply);
    dialog.addAndMakeVisible (cancel);
}
} // namespace ToolDialogFrame
