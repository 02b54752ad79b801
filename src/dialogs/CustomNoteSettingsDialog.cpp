// "Note Settings": layout, painting and presses of the key settings dialog.
#include "dialogs/CustomNoteSettingsDialog.h"

#include "settings/UserSettings.h"
#include "theme/DrawingHelpers.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
const juce::String kCheckPath ("M5 12.5l4.5 4.5L19 7.5");

// Multiplies red, green and blue and keeps alpha; paint uses it to derive darker button shades
// from the accent colour.
juce::Colour scaled (juce::Colour c, float factor)
{
    return juce::Colour::fromFloatRGBA (c.getFloatRed() * factor, c.getFloatGreen() * factor, c.getFloatBlue() * factor,
                                        c.getFloatAlpha());
}

// Draws a button face in layers: gradient, a 1 px highlight under the top edge, then the border,
// which has to come last to stay on top. A transparent highlight, such as the default colour
// passed for Clear and Cancel, is skipped.
void fillFace (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour top, juce::Colour bottom, juce::Colour border,
               juce::Colour highlight, float s)
{
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, 4.0f * s);

    if (! highlight.isTransparent())
    {
        g.setColour (highlight);
        // Inset at both sides so that the straight line stays clear of the rounded corners.
        g.fillRect (r.reduced (3.0f * s, 0.0f).withTop (r.getY() + 1.0f).withHeight (1.0f));
    }

    g.setColour (border);
    // Half a pixel inwards puts the 1 px stroke fully inside the rectangle.
    g.drawRoundedRectangle (r.reduced (0.5f), 4.0f * s, 1.0f);
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    return (float) font.getStringWidthFloat (text);
}
} // namespace

// The passed colour counts only when auto colour is on; otherwise the dialog starts from
// kDefaultColour, and that is what shows as picked once the toggle is switched on.
CustomNoteSettingsDialog::CustomNoteSettingsDialog (int keyIn, const juce::String& keyNameIn, const juce::String& currentName,
                                                    bool autoColourIn, std::uint32_t colourIn)
    : key (keyIn), keyName (keyNameIn), colour (autoColourIn ? colourIn : kDefaultColour), autoColour (autoColourIn)
{
    nameField.setFont (makeUiFont (12.0f));   // the factory applies the UI scale itself
    nameField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xFF0A1020));
    nameField.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameField.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xFF334155));
    nameField.setColour (juce::TextEditor::focusedOutlineColourId, ThemeManager::instance().getAccentColour());
    nameField.setTextToShowWhenEmpty ("leave empty for default", juce::Colour (0xFF475569));
    // False sends no change notification for this initial text.
    nameField.setText (currentName, false);
    // While the field has the focus it handles these keys itself, so it is wired to the same two
    // actions as keyPressed.
    nameField.onEscapeKey = [this] { cancel(); };
    nameField.onReturnKey = [this] { apply(); };
    addAndMakeVisible (nameField);
}

CustomNoteSettingsDialog::~CustomNoteSettingsDialog() = default;

// Read anew on each call, so painting and hit testing follow the current setting without a cached
// value.
float CustomNoteSettingsDialog::scale() const
{
    return UserSettings::getUiScaleFactor (UserSettings::instance());
}

// Height the owner should give the dialog for each toggle state, cut to whole pixels: at a scale
// of 1.5 it is 390 with the colours and 285 without. The lower buttons hang from the bottom edge,
// so at the smaller height they would cover the swatches.
int CustomNoteSettingsDialog::noteSettingsDialogHeight (bool showColours)
{
    return (int) ((showColours ? 260.0f : 190.0f) * UserSettings::getUiScaleFactor (UserSettings::instance()));
}

// Like the other bounds getters, it serves paint, overControl and mouseDown alike, so a control
// moved here moves in all three.
juce::Rectangle<float> CustomNoteSettingsDialog::getToggleBounds() const
{
    const float s = scale();
    return { 16.0f * s, 103.0f * s, 90.0f * s, 22.0f * s };
}

// Measured from the right and bottom edges, as Cancel is. At scale 1 and a width of 300, Apply
// spans 143 to 213 and Cancel 219 to 284, which leaves a gap of 6 and a margin of 16.
juce::Rectangle<float> CustomNoteSettingsDialog::getApplyBounds() const
{
    const float s = scale();
    return { (float) getWidth() - 157.0f * s, (float) getHeight() - 42.0f * s, 70.0f * s, 28.0f * s };
}

juce::Rectangle<float> CustomNoteSettingsDialog::getCancelBounds() const
{
    const float s = scale();
    return { (float) getWidth() - 81.0f * s, (float) getHeight() - 42.0f * s, 65.0f * s, 28.0f * s };
}

juce::Rectangle<float> CustomNoteSettingsDialog::getClearBounds() const
{
    const float s = scale();
    return { 16.0f * s, (float) getHeight() - 42.0f * s, 60.0f * s, 28.0f * s };
}

// Entry i belongs to kPalette[i]. With auto colour off the list is empty, so hover and clicks find
// no swatch.
std::vector<juce::Rectangle<float>> CustomNoteSettingsDialog::getSwatchBounds() const
{
    std::vector<juce::Rectangle<float>> swatches;

    if (! autoColour)
        return swatches;

    const float s = scale();
    // Six to a row, 24 units apart: index 7 is column 1 of row 1, at x 40 and y 180 at scale 1.
    for (int i = 0; i < (int) kPalette.size(); ++i)
        swatches.emplace_back ((16.0f + 24.0f * (float) (i % 6)) * s, (156.0f + 24.0f * (float) (i / 6)) * s, 20.0f * s, 20.0f * s);

    return swatches;
}

void CustomNoteSettingsDialog::resized()
{
    const float s = scale();
    // Kept unrounded for paint, which places the "Custom Name" label relative to it.
    nameFieldTop = 72.0f * s;
    nameField.setBounds (juce::roundToInt (16.0f * s), juce::roundToInt (nameFieldTop), getWidth() - juce::roundToInt (32.0f * s),
                         juce::roundToInt (24.0f * s));
}

// Covers the controls that are only painted. The name field is a child component and gets its own
// mouse events.
bool CustomNoteSettingsDialog::overControl (juce::Point<float> p) const
{
    if (getApplyBounds().contains (p) || getCancelBounds().contains (p) || getClearBounds().contains (p) || getToggleBounds().contains (p))
        return true;

    for (const auto& swatch : getSwatchBounds())
        if (swatch.contains (p))
            return true;

    return false;
}

void CustomNoteSettingsDialog::mouseMove (const juce::MouseEvent& e)
{
    const auto wanted = overControl (e.position) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor;

    // The cursor is set only when it differs, not on every mouse move.
    if (getMouseCursor() != juce::MouseCursor (wanted))
        setMouseCursor (wanted);
}

// Takes the first control that contains the point and returns. The toggle and the swatches only
// change the dialog's own state; the picked values go out through onResult on Apply or Clear.
void CustomNoteSettingsDialog::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    if (getToggleBounds().contains (p))
    {
        autoColour = ! autoColour;
        // Called after the flip, so the owner gets the new state and can adapt the dialog's height
        // to it.
        if (onAutoColourChanged)
            onAutoColourChanged (autoColour);
        // JUCE calls resized by itself only when the size really changes, so the layout is run
        // here for an owner that keeps the size.
        resized();
        repaint();
        return;
    }

    if (autoColour)
    {
        const auto swatches = getSwatchBounds();
        for (size_t i = 0; i < swatches.size(); ++i)
        {
            if (swatches[i].contains (p))
            {
                colour = kPalette[i];
                repaint();
                return;
            }
        }
    }

    if (getApplyBounds().contains (p))
    {
        apply();
        return;
    }

    if (getClearBounds().contains (p))
    {
        // Clear reports at once and ignores the edits: empty name, auto colour off, default
        // colour. The last flag is true only here, which lets the owner tell it from an Apply with
        // an empty name.
        if (onResult)
            onResult ({ {}, false, kDefaultColour, true });
        return;
    }

    if (getCancelBounds().contains (p) && onCancel)
        onCancel();
}

// Everything but the name field is drawn here; JUCE paints that child afterwards, on top of this
// background.
void CustomNoteSettingsDialog::paint (juce::Graphics& g)
{
    const float s = scale();
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto accent = ThemeManager::instance().getAccentColour();
    const auto bounds = getLocalBounds().toFloat();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF0C1422), 0.0f, 0.0f, juce::Colour (0xFF060A12), 0.0f, h, false));
    g.fillRoundedRectangle (bounds, 4.0f * s);
    g.setColour (juce::Colour (0x18FFFFFF));
    g.fillRect (juce::Rectangle<float> (4.0f * s, 1.0f, w - 8.0f * s, 1.0f));
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 4.0f * s, 1.0f);

    g.setColour (juce::Colours::white);
    g.setFont (makeUiFontBold (14.0f));
    g.drawText ("Note Settings", juce::Rectangle<float> (16.0f * s, 14.0f * s, w - 32.0f * s, 18.0f * s), juce::Justification::centredLeft, true);

    g.setColour (accent);
    g.setFont (makeUiFont (11.0f));
    g.drawText (keyName + "  (MIDI " + juce::String (key) + ")", juce::Rectangle<float> (16.0f * s, 34.0f * s, w - 32.0f * s, 14.0f * s),
                juce::Justification::centredLeft, true);

    g.setColour (accent.withAlpha (0.3f));
    g.fillRect (juce::Rectangle<float> (16.0f * s, 56.0f * s, w - 32.0f * s, 1.0f * s));

    const auto labelFont = makeUiFontSemiBold (11.0f);
    g.setFont (labelFont);
    g.setColour (juce::Colour (0xFF94A3B8));
    // Keeps the label below the divider, which ends at 57 at scale 1: the field's top of 72 less
    // 15 would be 57, so the limit of 58 decides.
    const float labelTop = juce::jmax (nameFieldTop - 15.0f * s, 58.0f * s);
    g.drawText ("Custom Name", juce::Rectangle<float> (16.0f * s, labelTop, textWidth (labelFont, "Custom Name") + 6.0f * s, 14.0f * s),
                juce::Justification::centredLeft, false);

    const auto toggle = getToggleBounds();
    if (autoColour)
        fillFace (g, toggle, scaled (accent, 0.71f), scaled (accent, 0.91f), scaled (accent, 0.67f), juce::Colour (0x30FFFFFF), s);
    else
        fillFace (g, toggle, juce::Colour (0xF0040810), juce::Colour (0xE0080C14), juce::Colour (0xFF475569), juce::Colour (0x15FFFFFF), s);

    g.setFont (labelFont);
    g.setColour (autoColour ? juce::Colours::white : juce::Colour (0xFF94A3B8));
    g.drawText (autoColour ? "Auto Color ON" : "Auto Color", toggle, juce::Justification::centred, false);

    if (autoColour)
    {
        const auto small = makeUiFontSemiBold (10.0f);
        g.setFont (small);
        g.setColour (juce::Colour (0xFF94A3B8));
        g.drawText ("Color", juce::Rectangle<float> (16.0f * s, 136.0f * s, textWidth (small, "Color") + 6.0f * s, 16.0f * s),
                    juce::Justification::centredLeft, false);

        const auto swatches = getSwatchBounds();
        for (size_t i = 0; i < swatches.size(); ++i)
        {
            g.setColour (juce::Colour (kPalette[i]));
            g.fillRoundedRectangle (swatches[i], 3.0f * s);

            // The mark follows the colour value and not an index, so a colour that is not in the
            // palette marks no swatch.
            if (kPalette[i] == colour)
            {
                g.setColour (juce::Colours::white);
                g.drawRoundedRectangle (swatches[i].expanded (1.0f), 4.0f * s, 2.0f);
                drawSvgPathIcon (g, kCheckPath, swatches[i].reduced (3.0f * s), juce::Colours::white, 3.0f);
            }
        }
    }

    const auto clear = getClearBounds();
    fillFace (g, clear, juce::Colour (0xFF1A0A0A), juce::Colour (0xFF100808), juce::Colour (0x66EF4444), {}, s);
    g.setFont (labelFont);
    g.setColour (juce::Colour (0xFFFCA5A5));
    g.drawText ("Clear", clear, juce::Justification::centred, false);

    const auto apply = getApplyBounds();
    fillFace (g, apply, scaled (accent, 0.71f), scaled (accent, 0.91f), scaled (accent, 0.67f), juce::Colour (0x30FFFFFF), s);
    // The leading space in " Apply" makes the gap between tick and word. Both widths are added and
    // centred as one group: a tick of 11 and a text of 35 start 23 left of the button's centre.
    const float applyText = textWidth (labelFont, " Apply");
    const float tickSize = 11.0f * s;
    const float startX = apply.getCentreX() - (tickSize + applyText) * 0.5f;
    drawSvgPathIcon (g, kCheckPath, juce::Rectangle<float> (startX, apply.getCentreY() - tickSize * 0.5f, tickSize, tickSize),
                     juce::Colours::white, 2.5f);
    g.setColour (juce::Colours::white);
    // The 2 px of extra width leave room for rounding in the measured text.
    g.drawText (" Apply", juce::Rectangle<float> (startX + tickSize, apply.getY(), applyText + 2.0f, apply.getHeight()),
                juce::Justification::centredLeft, false);

    const auto cancel = getCancelBounds();
    fillFace (g, cancel, juce::Colour (0xFF0A0E18), juce::Colour (0xFF050810), juce::Colour (0xFF475569), {}, s);
    g.setColour (juce::Colour (0xFF94A3B8));
    g.drawText ("Cancel", cancel, juce::Justification::centred, false);
}

// Handles the keys when they reach the dialog itself instead of the name field. True marks a key
// as used; any other key returns false and can travel on to the parent.
bool CustomNoteSettingsDialog::keyPressed (const juce::KeyPress& press)
{
    if (press == juce::KeyPress::escapeKey)
    {
        cancel();
        return true;
    }

    if (press == juce::KeyPress::returnKey)
    {
        apply();
        return true;
    }

    return false;
}

// Sends the name without outer spaces; empty is allowed and means the default name. The colour
// goes along even with auto colour off, so the owner has to check the flag first. The dialog does
// not close itself.
void CustomNoteSettingsDialog::apply()
{
    if (onResult)
        onResult ({ nameField.getText().trim(), autoColour, colour, false });
}

// Only tells the owner. Toggle changes already announced through onAutoColourChanged are not taken
// back here.
void CustomNoteSettingsDialog::cancel()
{
    if (onCancel)
        onCancel();
}
