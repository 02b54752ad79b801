// The LFO dialog's painted chrome and mouse: frame, header, tabs, grid steppers, the header drag,
// the preset combo's look and the saved-shapes menu row.
#include "modulation/panels/LFODialog.h"

#include "model/CurveEvaluation.h"
#include "settings/ShortcutRegistry.h"
#include "theme/ThemeManager.h"
#include "theme/UiFonts.h"

namespace
{
constexpr int kHeaderBand = 38;   // not scaled
// Width of the strip at a stepper's right edge that gridStepperHit treats as arrows.
// paintGridStepper centres the arrows 8 pixels from that edge, the middle of this strip.
constexpr int kArrowColumn = 16;
// Shared by the row's painting, hover test and click test, so the cross and its active area stay
// together.
constexpr int kDeleteWidth = 26;

juce::Colour scaledRgb (juce::Colour c, float factor)
{
    return juce::Colour::fromFloatRGBA (c.getFloatRed() * factor, c.getFloatGreen() * factor, c.getFloatBlue() * factor,
                                        c.getFloatAlpha());
}

void paintSeparatorLine (juce::Graphics& g, int width, int y)
{
    // A position below 1 counts as no separator, so an entry of 0 in separatorY draws nothing.
    if (y < 1)
        return;
    g.setColour (juce::Colour (0x0FFFFFFF));
    g.fillRect (8.0f, static_cast<float> (y), static_cast<float> (width - 16), 1.0f);
}
} // namespace

// Returns 1 for a step up, -1 for a step down and 0 for a miss. In an area 60 wide and 20 high at
// (100, 10), the arrows start at x = 144; there y = 19 steps up and y = 20 steps down.
int gridStepperHit (const juce::MouseEvent& event, juce::Rectangle<int> r)
{
    const auto p = event.getPosition();
    if (r.isEmpty() || ! r.contains (p))
        return 0;
    if (p.x >= r.getRight() - kArrowColumn)
        return p.y < r.getY() + r.getHeight() / 2 ? 1 : -1;
    // Left of the arrows the mouse button decides instead: right steps down, any other steps up.
    return event.mods.isRightButtonDown() ? -1 : 1;
}

// Samples the curve at 49 evenly spaced times and joins them with lines. The plot keeps 2 pixels
// clear on every side: time runs from x = 2 to 54, while a value of 1 lands at y = 2 and -1 at y =
// 20.
juce::Image renderShapeThumbnail (const std::vector<PitchPoint>& points, bool unipolar)
{
    juce::Image image (juce::Image::ARGB, 56, 22, true);
    juce::Graphics g (image);
    juce::Path path;
    for (int i = 0; i <= 48; ++i)
    {
        const double t = i / 48.0;
        double v = evaluateCurveHeld (points, t);
        if (unipolar)
            v = 2.0 * v - 1.0;
        // Holds values beyond the range at the plot's edge instead of letting the line run out of
        // the image.
        v = juce::jlimit (-1.0, 1.0, v);
        const float x = static_cast<float> (t * 52.0 + 2.0), y = static_cast<float> (11.0 - v * 9.0);
        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }
    // The accent colour is fixed into the image here, so a theme change shows only in thumbnails
    // rendered afterwards.
    g.setColour (ThemeManager::instance().getAccentColour());
    g.strokePath (path, juce::PathStrokeType (1.6f));
    return image;
}

void LFODialog::paint (juce::Graphics& g)
{
    // Applied to the header's text boxes only; the frame and the grip dots keep plain pixel sizes.
    const float s = juce::jlimit (1.0f, 2.0f, currentUiScaleFactor());
    const int w = getWidth(), h = getHeight();
    const float fw = static_cast<float> (w), fh = static_cast<float> (h);

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xF20E1220), 0.0f, juce::Colour (0xF2060A12), fh));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 5.0f);
    g.setColour (juce::Colour (0xFF334155));
    g.drawRoundedRectangle (0.5f, 0.5f, fw - 1.0f, fh - 1.0f, 5.0f, 1.0f);
    g.setColour (juce::Colour (0x12FFFFFF));
    g.fillRect (0.0f, 0.0f, fw, 1.0f);

    const auto titleFont = makeUiFontSemiBold (20.0f);
    g.setFont (titleFont);
    g.setColour (juce::Colours::white);
    g.drawText ("LFO Generator", juce::Rectangle<float> (12.0f, 3.0f * s, fw - 24.0f, 26.0f * s),
                juce::Justification::centredLeft, false);
    const auto key = ShortcutRegistry::instance().getKeyLabel (ShortcutAction::quickLFO).toUpperCase();
    // The hint follows the measured title: 12 pixels of left margin plus a gap of 12. Dropping the
    // fraction starts it on a whole pixel.
    const float x0 = static_cast<float> (static_cast<int> (titleFont.getStringWidthFloat ("LFO Generator") + 24.0f));
    g.setFont (makeUiFont (11.0f));
    g.setColour (juce::Colour (0xFF64748B));
    g.drawText ("Quick Apply: " + key + "   Settings: Ctrl+" + key,
                juce::Rectangle<float> (x0, 11.0f * s, juce::jmax (0.0f, fw - x0 - 12.0f), 14.0f * s),
                juce::Justification::centredLeft, false);
    g.setColour (juce::Colour (0x28FFFFFF));
    for (const float gx : { fw - 30.0f, fw - 22.0f, fw - 14.0f })
        for (const float gy : { 12.0f, 18.0f })
            g.fillEllipse (gx, gy, 2.5f, 2.5f);
    g.setColour (juce::Colour (0x66FFFFFF));
    g.drawText ("Click: add  |  Right: del  |  Mid: bezier  |  Shift: snap",
                juce::Rectangle<float> (12.0f, 30.0f * s, fw - 24.0f, 14.0f * s), juce::Justification::centredLeft, false);

    for (const int y : separatorY)
        paintSeparatorLine (g, w, y);
    paintTabs (g);
    auto& canvas = const_cast<LFODialog*> (this)->activeCanvas();
    // Horizontal divisions are the rows and vertical ones the columns. mouseDown pairs the two
    // areas with the same counts, so a swap here would show the wrong number beside each stepper.
    paintGridStepper (g, rowStepperArea, true, canvas.getHorizontalDivisions());
    paintGridStepper (g, columnStepperArea, false, canvas.getVerticalDivisions());
}

void LFODialog::paintTabs (juce::Graphics& g) const
{
    auto& theme = ThemeManager::instance();
    // Colours, captions and tabAreas share one index, the same one activeCanvasTab holds: 0 shape,
    // 1 depth, 2 speed.
    const juce::Colour colours[] = { theme.getAccentColour(), juce::Colour (theme.getCurrentTheme().play),
                                     theme.getAccent2Colour() };
    const char* const captions[] = { "SHAPE", "DEPTH", "SPEED" };
    for (int i = 0; i < 3; ++i)
    {
        const auto r = tabAreas[static_cast<size_t> (i)].toFloat();
        if (r.isEmpty())
            continue;
        const bool on = i == activeCanvasTab, left = i == 0, right = i == 2;
        juce::Path body;
        // The flags run top left, top right, bottom left, bottom right. The first tab is rounded
        // on its left and the last on its right, so the three read as one bar.
        body.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 3.0f, 3.0f, left, right, left, right);
        const auto c = colours[i];
        if (on)
            g.setGradientFill (juce::ColourGradient::vertical (scaledRgb (c, 1.0f / 1.1f), r.getY(),
                                                               scaledRgb (c, 1.0f / 1.45f), r.getBottom()));
        else
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xE0080C14), r.getY(), juce::Colour (0xF0040810),
                                                               r.getBottom()));
        g.fillPath (body);
        if (on)
        {
            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.fillRect (r.getX() + 3.0f, r.getY(), r.getWidth() - 6.0f, 1.2f);
        }
        g.setColour (on ? scaledRgb (c, 1.0f / 1.55f) : juce::Colour (0xFF475569));
        g.strokePath (body, juce::PathStrokeType (0.8f));
        // A divider follows the first two tabs. It is inset 2 pixels at top and bottom, so a tab
        // of 4 pixels or less has no room for it.
        if (! right && r.getHeight() - 4.0f > 0.0f)
        {
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (r.getRight() - 1.0f, r.getY() + 2.0f, 1.0f, r.getHeight() - 4.0f);
        }
        g.setFont (on ? makeUiFontSemiBold (12.0f) : makeUiFont (12.0f));
        // The cast selects the overload that takes alpha as 0..255; the float overload expects
        // 0..1. 0x59 is 89, about 35 percent. The caption drawn with it one pixel lower acts as a
        // shadow.
        g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x59)));
        g.drawText (captions[i], r.translated (0.0f, 1.0f), juce::Justification::centred, false);
        g.setColour (on ? juce::Colours::white : juce::Colour (0xFF94A3B8));
        g.drawText (captions[i], r, juce::Justification::centred, false);
    }
}

void LFODialog::paintGridStepper (juce::Graphics& g, juce::Rectangle<int> area, bool rows, int count) const
{
    if (area.isEmpty())
        return;
    const auto r = area.toFloat();
    const float mid = r.getCentreY();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xE0080C14), r.getY(), juce::Colour (0xF0040810),
                                                       r.getBottom()));
    g.fillRoundedRectangle (r, 3.0f);
    g.setColour (juce::Colour (0xFF475569));
    g.drawRoundedRectangle (r, 3.0f, 0.8f);
    g.setColour (juce::Colour (0xFF94A3B8));
    // Draws the small symbol of three bars, 3.5 pixels apart and centred on the middle: lying for
    // rows, upright for columns. Taking off 0.6 centres each 1.2 pixel bar on its position.
    for (int i = -1; i <= 1; ++i)
    {
        if (rows)
            g.fillRect (r.getX() + 7.0f, mid + 3.5f * static_cast<float> (i) - 0.6f, 10.0f, 1.2f);
        else
            g.fillRect (r.getX() + 12.0f + 3.5f * static_cast<float> (i) - 0.6f, mid - 5.0f, 1.2f, 10.0f);
    }
    g.setFont (makeUiFontSemiBold (11.0f));
    g.setColour (juce::Colours::white.withAlpha (static_cast<juce::uint8> (0xD9)));
    // The number gets what is left after 20 pixels for the bars and 14 for the arrows, and no less
    // than zero width.
    g.drawText (juce::String (count), juce::Rectangle<float> (r.getX() + 20.0f, r.getY(), juce::jmax (0.0f, r.getWidth() - 34.0f), r.getHeight()),
                juce::Justification::centred, false);
    const float c = r.getRight() - 8.0f;
    juce::Path arrows;
    // One triangle points up above the middle and one down below it, matching the halves that
    // gridStepperHit tells apart.
    arrows.addTriangle (c - 3.2f, mid - 2.0f, c + 3.2f, mid - 2.0f, c, mid - 6.0f);
    arrows.addTriangle (c - 3.2f, mid + 2.0f, c + 3.2f, mid + 2.0f, c, mid + 6.0f);
    g.setColour (juce::Colour (0xFF94A3B8));
    g.fillPath (arrows);
}

// Tries the row stepper, the column stepper, the tabs and then the header, and the first match
// takes the click. A stepper or tab that reaches into the header band therefore does not start a
// drag.
void LFODialog::mouseDown (const juce::MouseEvent& event)
{
    auto& canvas = activeCanvas();
    if (const int hit = gridStepperHit (event, rowStepperArea); hit != 0)
    {
        // setDivisions takes the vertical count first. With 8 columns and 4 rows, a step up passes
        // (8, 6), leaving the columns as they are.
        canvas.setDivisions (canvas.getVerticalDivisions(), stepGridDivisions (canvas.getHorizontalDivisions(), hit > 0));
        // Records that the user chose the rows on the shape tab. Column steps and the envelope
        // tabs do not touch the flag.
        if (activeCanvasTab == 0)
            gridRowsSetByUser = true;
        canvas.repaint();
        // The canvas repaint does not cover the stepper's number, which the dialog itself paints.
        repaint();
        return;
    }
    if (const int hit = gridStepperHit (event, columnStepperArea); hit != 0)
    {
        canvas.setDivisions (stepGridDivisions (canvas.getVerticalDivisions(), hit > 0), canvas.getHorizontalDivisions());
        canvas.repaint();
        repaint();
        return;
    }
    for (int i = 0; i < 3; ++i)
        if (! tabAreas[static_cast<size_t> (i)].isEmpty() && tabAreas[static_cast<size_t> (i)].contains (event.getPosition()))
        {
            setActiveTab (i);
            return;
        }
    if (event.y < kHeaderBand)
    {
        // The dragger notes where the press happened, so this must come before any dragComponent
        // call. The flag keeps drags that began elsewhere from moving the dialog.
        dragger.startDraggingComponent (this, event);
        dragging = true;
    }
}

void LFODialog::mouseDrag (const juce::MouseEvent& event)
{
    // The null constrainer means no limit is put on where the dialog can be moved.
    if (dragging)
        dragger.dragComponent (this, event, nullptr);
}

void LFODialog::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
}

void LFODialog::HouseComboLnF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                             juce::ComboBox& box)
{
    // The half pixel inset puts the outline on pixel centres, and the floors keep a tiny combo
    // from giving a negative size.
    const juce::Rectangle<float> b (0.5f, 0.5f, juce::jmax (0.0f, static_cast<float> (width) - 1.0f),
                                    juce::jmax (0.0f, static_cast<float> (height) - 1.0f));
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xE0080C14), b.getY(), juce::Colour (0xF0040810),
                                                       b.getBottom()));
    g.fillRoundedRectangle (b, 2.5f);
    g.setColour (juce::Colour (0x15FFFFFF));
    g.fillRect (3.0f, 0.5f, b.getWidth() - 5.0f, 1.0f);
    // Passing true counts the combo's children as well, so the outline stays lit while the mouse
    // is over its text label.
    g.setColour (box.isMouseOver (true) ? juce::Colour (0xFF64748B) : juce::Colour (0xFF475569));
    g.drawRoundedRectangle (b, 2.5f, 0.8f);
    // These are the box's vertical centre and right edge. At a width of 120 the right edge is
    // 119.5 and the chevron spans 103.5 to 111.5.
    const float m = b.getHeight() / 2.0f + 0.5f, right = b.getWidth() + 0.5f;
    juce::Path chevron;
    chevron.startNewSubPath (right - 16.0f, m - 2.0f);
    chevron.lineTo (right - 12.0f, m + 2.5f);
    chevron.lineTo (right - 8.0f, m - 2.0f);
    g.setColour (ThemeManager::instance().getAccentColour());
    g.strokePath (chevron, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Font LFODialog::HouseComboLnF::getComboBoxFont (juce::ComboBox&)
{
    return makeUiFont (13.0f);
}

juce::Font LFODialog::HouseComboLnF::getPopupMenuFont()
{
    return makeUiFont (13.0f);
}

SavedShapeRow::SavedShapeRow (juce::String rowName, juce::Image rowThumbnail, std::function<void()> action)
    : name (std::move (rowName)), thumbnail (std::move (rowThumbnail)), deleteAction (std::move (action))
{
}

void SavedShapeRow::getIdealSize (int& idealWidth, int& idealHeight)
{
    idealWidth = 214;
    idealHeight = 24;
}

juce::Rectangle<int> SavedShapeRow::deleteArea() const
{
    // In a row narrower than the delete strip, the strip shrinks to the row and its left edge
    // stays at 0 instead of going negative.
    const int d = juce::jmin (getWidth(), kDeleteWidth);
    return { getWidth() - d, 0, d, getHeight() };
}

void SavedShapeRow::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // The highlight counts as well as the mouse, so a row reached by keyboard also lights up and
    // shows its cross.
    const bool hot = isItemHighlighted() || isMouseOver();
    if (hot)
    {
        g.setColour (juce::Colour (0x22FFFFFF));
        g.fillRoundedRectangle (1.0f, 1.0f, static_cast<float> (juce::jmax (0, w - 2)), static_cast<float> (juce::jmax (0, h - 2)), 3.0f);
    }
    // At the ideal height of 24 this box is 56 by 22, the exact size renderShapeThumbnail
    // produces, so the image is not rescaled.
    if (thumbnail.isValid())
        g.drawImage (thumbnail, juce::Rectangle<float> (5.0f, 1.0f, 56.0f, static_cast<float> (juce::jmax (0, h - 2))),
                     juce::RectanglePlacement::centred);
    const int d = juce::jmin (w, kDeleteWidth);
    g.setFont (makeUiFont (12.0f));
    g.setColour (hot ? juce::Colours::white : juce::Colour (0xFFCBD5E1));
    // The name starts past the thumbnail and stops 4 pixels short of the delete strip: in a row
    // 214 wide it gets 116 pixels, from 68 to 184. Longer names end in an ellipsis.
    g.drawText (name, juce::Rectangle<int> (68, 0, juce::jmax (10, w - d - 72), h), juce::Justification::centredLeft, true);
    if (hot)
    {
        // The cross is inset 9 pixels on each side of the strip. In a row of 214 by 24 it starts
        // at (197, 9) and is 8 wide and 6 high.
        const float x = static_cast<float> (w - d + 9), y = 9.0f;
        const float dx = static_cast<float> (juce::jmax (0, d - 18)), dy = static_cast<float> (juce::jmax (0, h - 18));
        g.setColour (deleteHover ? juce::Colour (0xFFF87171) : juce::Colour (0xFF64748B));
        g.drawLine (x, y, x + dx, y + dy, 1.4f);
        g.drawLine (x + dx, y, x, y + dy, 1.4f);
    }
}

void SavedShapeRow::mouseMove (const juce::MouseEvent& event)
{
    // Tests the same strip as deleteArea, so the cross turns red exactly where a click deletes.
    // Repainting only on a change spares a redraw for every small movement.
    const bool hover = getLocalBounds().contains (event.getPosition()) && event.x >= getWidth() - juce::jmin (getWidth(), kDeleteWidth);
    if (hover != deleteHover)
    {
        deleteHover = hover;
        repaint();
    }
}

void SavedShapeRow::mouseExit (const juce::MouseEvent&)
{
    deleteHover = false;
    repaint();
}

// A click on the cross deletes and then still triggers the row, which closes the menu. The order
// matters: the deletion has raised its flag by the time the menu's result arrives, so the dialog
// reopens the menu instead of loading the shape.
void SavedShapeRow::mouseUp (const juce::MouseEvent& event)
{
    if (deleteArea().contains (event.getPosition()) && deleteAction)
        deleteAction();
    triggerMenuItem();
}
